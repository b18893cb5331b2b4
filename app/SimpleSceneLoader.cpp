/*
 * Changes scenes by name or by number, either with a direct call to the scene manager or through a
 * routine that polls an asynchronous load until it is done or has failed. The public methods with
 * loading switch the canvas on and start the routine, and the routine switches it off after its
 * loop. The load by name also drives the slider and the percentage label; the load by number
 * leaves them alone.
 */
#include "app/SimpleSceneLoader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace {

// Stretches the range 0 to 0.9 to 0 to 1 and clamps the rest: 0.45 gives 0.5, and 0.9 or more
// gives 1, so the bar is already full at 0.9.
float ShownProgress(float loadProgress) {
    return std::clamp(loadProgress / 0.9f, 0.0f, 1.0f);
}

// A float in its shortest everyday decimal form, as the percentage label shows it ("33.33333", "100").
std::string FloatText(float v) {
    return fmt::format("{:.7g}", v);
}

}  // namespace

void SimpleSceneLoader::Describe(engine::Schema<SimpleSceneLoader>& s) {
    s.field("loadingCanvas", &SimpleSceneLoader::loadingCanvas).field("slider", &SimpleSceneLoader::slider);
    s.field("progressText", &SimpleSceneLoader::progressText).field("progress", &SimpleSceneLoader::progress);
    s.op("LoadSceneNameWithoutLoading", &SimpleSceneLoader::LoadSceneNameWithoutLoading);
    s.op("LoadSceneNumberWithoutLoading", &SimpleSceneLoader::LoadSceneNumberWithoutLoading);
    s.op("LoadSceneNameWithLoading", &SimpleSceneLoader::LoadSceneNameWithLoading);
    s.op("LoadSceneNumberWithLoading", &SimpleSceneLoader::LoadSceneNumberWithLoading);
}

void SimpleSceneLoader::LoadSceneNameWithoutLoading(std::string SceneName) {
    engine().scenes().LoadScene(SceneName);
}

void SimpleSceneLoader::LoadSceneNumberWithoutLoading(int SceneNo) {
    engine().scenes().LoadScene(SceneNo);
}

void SimpleSceneLoader::LoadSceneNameWithLoading(std::string SceneName) {
    // Memory is managed by ownership here, so there is nothing to collect; what can go is the cache
    // of pictures that no live object holds any more.
    engine::Sprite::ClearCache();
    // The canvas goes on before the routine starts: the routine ends by hiding it, and the reverse
    // order could show it again after a load that ended at once.
    SetCanvasActive(true);
    // The name moves into the routine's own by-value parameter, so it stays valid while the
    // routine is suspended between frames.
    StartRoutine(LoadByName(std::move(SceneName)));
}

// Unlike the load by name, this one leaves the picture cache as it is.
void SimpleSceneLoader::LoadSceneNumberWithLoading(int SceneNo) {
    SetCanvasActive(true);
    StartRoutine(LoadByNumber(SceneNo));
}

engine::Routine SimpleSceneLoader::LoadByName(std::string sceneName) {
    engine::Log::Info("Loading scene");
    auto op = engine().scenes().LoadSceneAsync(sceneName);
    engine::Log::Info("Progress" + FloatText(op->progress));
    // A load that is done at the first check skips the loop, so the slider and label then keep
    // what they showed before.
    while (!op->isDone) {
        // A load that cannot finish would otherwise leave the loading screen up for good.
        if (op->failed) {
            engine::Log::Errorf("Scene '{}' could not be loaded: {}", sceneName, op->error);
            break;
        }
        progress = ShownProgress(op->progress);
        if (engine::Slider* bar = slider.get()) bar->SetValue(progress);
        // The field runs from 0 to 1 and is scaled only for the label: a load progress of 0.45 is
        // stored as 0.5 and reads "50%".
        if (engine::Text* text = progressText.get()) text->SetText(FloatText(progress * 100) + "%");
        co_await engine::NextFrame{};
    }
    SetCanvasActive(false);
}

engine::Routine SimpleSceneLoader::LoadByNumber(int sceneNo) {
    engine::Log::Info("Loading scene");
    auto op = engine().scenes().LoadSceneAsync(sceneNo);
    engine::Log::Info("Progress" + FloatText(op->progress));
    while (!op->isDone) {
        if (op->failed) {
            engine::Log::Errorf("Scene number {} could not be loaded: {}", sceneNo, op->error);
            break;
        }
        // The pause between two polls is the shown progress taken as seconds: half a second at a
        // load progress of 0.45, a full second from 0.9 on.
        co_await engine::Seconds{ShownProgress(op->progress)};
        // At progress 0 the timed wait has no length; this one still makes each pass give way to
        // the engine for a frame.
        co_await engine::NextFrame{};
    }
    SetCanvasActive(false);
}

// A missing canvas costs a warning on each call but stops nothing: the load runs on without it.
void SimpleSceneLoader::SetCanvasActive(bool active) {
    if (engine::SceneObject* canvas = loadingCanvas.get())
        canvas->SetActive(active);
    else
        engine::Log::Warning("SimpleSceneLoader: no loading canvas is set");
}
