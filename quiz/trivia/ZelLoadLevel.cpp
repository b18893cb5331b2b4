/*
 * Carries out a menu button's press, either by leaving the scene or by starting the game. The
 * three ways out share Leave, which plays the sound and starts a routine that waits loadDelay
 * before acting on the chosen Target. StartGame skips that path and messages the controller at
 * once, using the reference that Start looked up.
 */
#include "quiz/trivia/ZelLoadLevel.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/launcher/Launcher.h"
#include "quiz/trivia/SceneTools.h"

namespace Zelvora {

void ZelLoadLevel::Describe(engine::Schema<ZelLoadLevel>& s) {
    s.field("loadDelay", &ZelLoadLevel::loadDelay).field("urlName", &ZelLoadLevel::urlName);
    s.field("levelName", &ZelLoadLevel::levelName).field("soundLoad", &ZelLoadLevel::soundLoad);
    s.field("soundSourceTag", &ZelLoadLevel::soundSourceTag).field("soundSource", &ZelLoadLevel::soundSource);
    s.field("gameController", &ZelLoadLevel::gameController);
    s.op("LoadURL", &ZelLoadLevel::LoadURL).op("LoadLevel", &ZelLoadLevel::LoadLevel);
    s.op("RestartLevel", &ZelLoadLevel::RestartLevel).op("StartGame", &ZelLoadLevel::StartGame);
}

void ZelLoadLevel::Start() {
    engine::Engine& e = engine();
    gameController = e.FindWithTag("GameController");
    // A source set beforehand is kept. With the default tag the lookup is the same as the
    // controller's, so the sound then plays from an object tagged GameController.
    if (!soundSource && !soundSourceTag.empty()) soundSource = e.FindWithTag(soundSourceTag);
}

void ZelLoadLevel::LoadURL() {
    Leave(Target::Url);
}
void ZelLoadLevel::LoadLevel() {
    Leave(Target::Level);
}
void ZelLoadLevel::RestartLevel() {
    Leave(Target::Restart);
}

void ZelLoadLevel::StartGame() {
    // Sent by operation name, so this class needs no controller type; when Start found no
    // controller, the press does nothing.
    if (engine::SceneObject* controller = gameController.get()) SendToObject(*controller, "StartGame");
}

void ZelLoadLevel::Leave(Target target) {
    // A paused screen would otherwise never get to the end of the delay.
    engine().time().timeScale = 1;
    if (soundLoad && soundSource)
        if (auto* source = soundSource->GetComponent<engine::AudioSource>()) source->PlayOneShot(soundLoad);
    StartRoutine(LeaveAfterDelay(target));
}

engine::Routine ZelLoadLevel::LeaveAfterDelay(Target target) {
    // The sound has already been started, so loadDelay is the time it gets before the scene is
    // replaced.
    co_await engine::Seconds{loadDelay};
    engine::Engine& e = engine();
    switch (target) {
        case Target::Url:
            platform::Launcher::Instance().OpenUrl(urlName);
            break;
        case Target::Level:
            e.scenes().LoadScene(levelName);
            break;
        case Target::Restart:
            // The name is read after the wait, so the scene active at that moment is the one
            // reloaded.
            e.scenes().LoadScene(e.scenes().activeSceneName());
            break;
    }
}

}  // namespace Zelvora
