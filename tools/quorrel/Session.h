#pragma once
// One running copy of the app for the front end: settings, the data folder and its preference store,
// the engine, and the start scene. Both `quorrel play` and `quorrel demo` run a Session.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"

namespace quorrel {

struct SessionOptions {
    std::string startScene = "StartScene";
    std::string dataFolder;    // "" → the default persistent data folder
    std::string settingsFile;  // "" → the default settings file, which may be absent
    std::string cameraSource;     // "" → the camera.source setting
    std::string calibrationFile;  // "" → the camera.calibrationFile setting
    bool audio = false;  // sound through the audio.device setting and the system's microphone
};

class Session {
public:
    // Returns nullptr after printing one clear error (bad settings file, unusable data folder, start
    // scene that cannot be loaded).
    static std::unique_ptr<Session> Open(const SessionOptions& options, std::string& error);
    ~Session();

    engine::Engine& engine() { return *engine_; }
    engine::PrefStore& prefs() { return *prefs_; }
    const std::string& dataFolder() const { return dataFolder_; }

    static constexpr float kFrameTime = 1.0f / 60.0f;

private:
    Session() = default;
    std::string dataFolder_;
    std::unique_ptr<engine::PrefStore> prefs_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace quorrel
