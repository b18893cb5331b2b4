/*
 * Sets up the screen's orientation and changes scenes behind a progress display.
 * LoadSceneWithScreen is a routine that polls a background load once a frame, lets the new scene
 * in at 0.9 and ends when the load is done or has failed.
 */
#include "quiz/chemistry/LoadingScreen.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ChemistryQuorrel {

void SetLandscape(engine::Engine& engine) {
    auto& screen = engine.screen();
    // Landscape-left is forced first; auto-rotation is turned on last, when the flags already rule
    // out both portrait positions.
    screen.orientation = engine::ScreenOrientation::LandscapeLeft;
    screen.autorotateToPortrait = false;
    screen.autorotateToPortraitUpsideDown = false;
    screen.autorotateToLandscapeLeft = true;
    screen.autorotateToLandscapeRight = true;
    screen.orientation = engine::ScreenOrientation::AutoRotation;
}

std::string LoadingLine(float progress) {
    // Rounded, not cut off: 0.456 reads 46 %.
    return fmt::format("Loading now please wait ... {} %", int(std::lround(progress * 100)));
}

// The name and the references are taken by value because the routine goes on after the call has
// returned.
engine::Routine LoadSceneWithScreen(engine::Component& owner, std::string scene,
                                    engine::Ref<engine::SceneObject> screen, engine::Ref<engine::Image> bar,
                                    engine::Ref<engine::Text> text) {
    engine::Engine& engine = owner.engine();
    if (screen) screen->SetActive(true);
    auto op = engine.scenes().LoadSceneAsync(scene);
    if (!op) {
        engine::Log::Errorf("The scene \"{}\" cannot be loaded", scene);
        if (screen) screen->SetActive(false);
        co_return;
    }
    // Held back so the scene cannot come in before the loop has filled the bar and reset time and
    // volume.
    op->allowSceneActivation = false;
    while (!op->isDone && !op->failed) {
        float progress = op->progress;
        if (bar) bar->SetFillAmount(progress);
        if (text) text->SetText(LoadingLine(progress));
        if (progress >= 0.9f) {
            if (bar) bar->SetFillAmount(1);
            if (text) text->SetText(LoadingLine(1));
            engine.time().timeScale = 1;
            engine::AudioListener::volume = 1;
            op->allowSceneActivation = true;
        }
        co_await engine::NextFrame{};
    }
    if (op->failed) {
        engine::Log::Errorf("The scene \"{}\" could not be loaded: {}", scene, op->error);
        if (screen) screen->SetActive(false);
    }
}

}  // namespace ChemistryQuorrel
