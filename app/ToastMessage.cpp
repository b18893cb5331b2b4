#include "app/ToastMessage.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"
#include "platform/content/ContentSystem.h"

namespace {

engine::Tween Fade(engine::Engine& e, const engine::Ref<engine::CanvasGroup>& cg, float from, float to,
                   float seconds, float delay) {
    engine::CanvasGroup* group = cg.get();
    return engine::Tweens::Of(e)
        .To(group, from, to, seconds,
            [cg](float a) {
                if (engine::CanvasGroup* g = cg.get()) g->alpha = a;
            })
        .SetDelay(delay)
        .SetLink(engine::Ref<engine::SceneObject>(&group->object()));
}

}  // namespace

void ToastMessage::ShowToastMessage(std::string productName) {
    if (engine::Text* t = text.get()) t->SetText(productName + " has been deleted.");
    if (tweenIsPlaying) return;
    tweenIsPlaying = true;

    const std::string label = engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
    platform::ContentSystem::Of(engine()).ClearDependencyCache(label);

    if (!cg) {
        // Without a canvas group there is nothing to fade; the toast still lasts its 4.5 seconds.
        engine::Ref<ToastMessage> self(this);
        engine::Tweens::Of(engine())
            .DelayedCall(this, 4.5f,
                         [self] {
                             if (ToastMessage* t = self.get()) t->tweenIsPlaying = false;
                         })
            .SetLink(engine::Ref<engine::SceneObject>(&object()));
        return;
    }
    engine::Ref<ToastMessage> self(this);
    engine::Ref<engine::CanvasGroup> group = cg;
    engine::Engine* e = &engine();
    Fade(*e, group, group->alpha, 1, 1, 0.5f).OnComplete([e, group, self] {
        if (!group) return;
        Fade(*e, group, 1, 0, 2, 1).OnComplete([self] {
            if (ToastMessage* t = self.get()) t->tweenIsPlaying = false;
        });
    });
}
