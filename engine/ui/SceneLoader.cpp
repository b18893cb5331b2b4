/*
 * Starts a scene load, shows a loading screen and follows the operation once per Animate phase
 * until it ends. Both public entry points hand their operation to Begin, which stores it and
 * registers a hook that calls Poll. A non-null op_ marks a load in progress and keeps a second one
 * from starting; Poll clears it on failure or completion.
 */
#include "engine/ui/SceneLoader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace engine {

void SceneLoader::LoadSceneAsync(std::string name) {
    if (op_) {
        Log::Warningf("Scene loader: already loading {}; not loading '{}'", loadingWhat_, name);
        return;
    }
    Begin(engine().scenes().LoadSceneAsync(name), "'" + name + "'");
}

void SceneLoader::LoadSceneAsyncByNumber(int buildIndex) {
    if (op_) {
        Log::Warningf("Scene loader: already loading {}; not loading build number {}", loadingWhat_,
                      buildIndex);
        return;
    }
    Begin(engine().scenes().LoadSceneAsync(buildIndex), fmt::format("build number {}", buildIndex));
}

void SceneLoader::Begin(std::shared_ptr<AsyncOperation> op, std::string what) {
    op_ = std::move(op);
    loadingWhat_ = std::move(what);
    SetScreenShown(true);
    ShowProgress(0);
    // A phase hook, not Update: the loader may sit on an inactive object, or on the loading screen
    // itself, and must still follow the load.
    if (!hookId_) {
        // The hook holds a Ref, not a bare pointer, so it can tell when the loader is gone and
        // remove itself. The id sits in shared storage because it is known only once AddPhaseHook
        // returns, after the lambda has captured it. The hook stays registered between loads, when
        // Poll returns at once.
        auto self = Ref<SceneLoader>(this);
        auto id = std::make_shared<int>(0);
        *id = hookId_ = engine().AddPhaseHook(Phase::Animate, [self, id](Engine& e) {
            if (SceneLoader* loader = self.get())
                loader->Poll();
            else
                e.RemovePhaseHook(*id);
        });
    }
    Poll();  // a load refused at once (an unknown build number) fails here
}

void SceneLoader::Poll() {
    if (!op_) return;
    if (op_->failed) {
        // Taking the operation out of op_ first ends the loading state before the screen hides,
        // while the error text stays readable through the local.
        auto op = std::move(op_);
        SetScreenShown(false);
        Log::Errorf("Scene loader: loading {} failed: {}", loadingWhat_, op->error);
        return;
    }
    ShowProgress(op_->progress);
    if (op_->isDone) {
        // Only reached when this loader survived the load; its screen has no more to show.
        op_.reset();
        SetScreenShown(false);
    }
}

void SceneLoader::ShowProgress(float progress) {
    // Progress of 0.9 already counts as full: 0.45 shows as 50%, and anything above 0.9 stays at
    // 100%.
    float t = std::clamp(progress / 0.9f, 0.0f, 1.0f);
    if (Slider* bar = progressBar.get()) bar->SetNormalizedValue(t);
    if (Text* text = progressText.get()) text->SetText(fmt::format("{:.0f}%", t * 100));
}

void SceneLoader::SetScreenShown(bool shown) {
    SceneObject* screen = loadingScreen.get();
    if (!screen) return;
    // A View on the screen object takes over showing and hiding; plain activation is the fallback.
    if (View* view = screen->GetComponent<View>()) {
        if (shown)
            view->Show();
        else
            view->Hide();
    } else {
        screen->SetActive(shown);
    }
}

void SceneLoader::OnDestroy() {
    if (hookId_) engine().RemovePhaseHook(hookId_);
    // Zero means no hook, so a later Begin would register a new one.
    hookId_ = 0;
}

void SceneLoader::Describe(Schema<SceneLoader>& s) {
    s.field("loadingScreen", &SceneLoader::loadingScreen).field("progressBar", &SceneLoader::progressBar);
    s.field("progressText", &SceneLoader::progressText);
    s.op("LoadSceneAsync", &SceneLoader::LoadSceneAsync)
        .op("LoadSceneAsyncByNumber", &SceneLoader::LoadSceneAsyncByNumber);
}

}  // namespace engine
