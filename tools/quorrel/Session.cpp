#include "tools/quorrel/Session.h"

#include <filesystem>
#include <system_error>

#include "app/Startup.h"
#include "ar/Register.h"
#include "content/Register.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "platform/audio/AudioDevice.h"
#include "quiz/Register.h"
#include "recording/Register.h"
#include "scenes/Register.h"
#include "tools/quorrel/ArCommands.h"
#include "tools/quorrel/CameraCommands.h"
#include "tools/quorrel/ContentCommands.h"
#include "tools/quorrel/GalleryCommand.h"
#include "tools/quorrel/MicCommand.h"
#include "tools/quorrel/QuizCommands.h"
#include "tools/quorrel/SceneCommands.h"
#include "tools/quorrel/ScreenPictures.h"

namespace quorrel {

std::unique_ptr<Session> Session::Open(const SessionOptions& options, std::string& error) {
    std::unique_ptr<Session> s(new Session());
    error = engine::Settings::Instance().Load(options.settingsFile, !options.settingsFile.empty());
    if (!error.empty()) return nullptr;
    if (!options.cameraSource.empty()) engine::Settings::Instance().Set("camera.source", options.cameraSource);
    if (!options.calibrationFile.empty())
        engine::Settings::Instance().Set("camera.calibrationFile", options.calibrationFile);

    // Made absolute here, once: the tracker, the downloads and the stores all get paths under it, and
    // the tracker loads datasets by absolute path only.
    if (!options.dataFolder.empty()) {
        std::error_code ec;
        const std::filesystem::path chosen = std::filesystem::absolute(options.dataFolder, ec);
        if (ec) {
            error = "cannot use the data folder " + options.dataFolder + ": " + ec.message();
            return nullptr;
        }
        engine::Paths::SetPersistentDataPath(chosen.lexically_normal().string());
    }
    s->dataFolder_ = engine::Paths::PersistentDataPath();
    if (!engine::Paths::EnsureFolder(s->dataFolder_)) {
        error = "cannot use the data folder " + s->dataFolder_;
        return nullptr;
    }
    // Before anything writes there: what writers of crashed or killed runs left half-done.
    engine::SweepStaleTemporaries(s->dataFolder_);
    s->prefs_ = engine::PrefStore::OpenInFolder(s->dataFolder_);
    s->engine_ = std::make_unique<engine::Engine>();
    // The front end is a portrait phone: the text screen, `touch` and the drawn pictures share one layout.
    s->engine_->screen().SetResolution(540, 960, false);
    s->engine_->screen().orientation = engine::ScreenOrientation::Portrait;
    s->engine_->SetPrefs(s->prefs_.get());
    StartContentServices();
    RegisterContentComponents();
    AddScreenCommands();
    RegisterQuizComponents();
    AddQuizCommands();
    RegisterArComponents();
    RegisterRecordingComponents();
    RegisterSceneComponents();
    AddSceneCommands();
    AddArCommands();
    AddCameraCommands();
    AddMicCommand();
    AddGalleryCommand();
    StartCameraFromSettings(*s);
    if (options.audio) {
        platform::OpenAudioOutput(*s->engine_, engine::Settings::Instance());
        platform::OpenMicrophone(*s->engine_);
    }
    if (!StartApp(*s->engine_, options.startScene)) {
        error = "the scene '" + options.startScene + "' could not be loaded (see the log above)";
        return nullptr;
    }
    return s;
}

Session::~Session() {
    // The engine's components may write preferences while they are torn down.
    engine_.reset();
    prefs_.reset();
}

}  // namespace quorrel
