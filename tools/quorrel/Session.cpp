#include "tools/quorrel/Session.h"

#include "app/Startup.h"
#include "ar/Register.h"
#include "content/Register.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "platform/audio/AudioDevice.h"
#include "quiz/Register.h"
#include "scenes/Register.h"
#include "tools/quorrel/ArCommands.h"
#include "tools/quorrel/CameraCommands.h"
#include "tools/quorrel/ContentCommands.h"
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

    if (!options.dataFolder.empty()) engine::Paths::SetPersistentDataPath(options.dataFolder);
    s->dataFolder_ = engine::Paths::PersistentDataPath();
    if (!engine::Paths::EnsureFolder(s->dataFolder_)) {
        error = "cannot use the data folder " + s->dataFolder_;
        return nullptr;
    }
    s->prefs_ = engine::PrefStore::OpenInFolder(s->dataFolder_);
    s->engine_ = std::make_unique<engine::Engine>();
    s->engine_->SetPrefs(s->prefs_.get());
    StartContentServices();
    RegisterContentComponents();
    AddScreenCommands();
    RegisterQuizComponents();
    AddQuizCommands();
    RegisterArComponents();
    RegisterSceneComponents();
    AddSceneCommands();
    AddArCommands();
    AddCameraCommands();
    AddMicCommand();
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
