/*
 * Puts a message on a text and fades a canvas group in and out, or just waits the same time when
 * there is no group. Both public methods go through Show, whose result tells whether a new toast
 * began, and ShowToastMessage clears the content cache only then. The flag tweenIsPlaying is the
 * gate between calls: Show sets it, and the last callback of the chain resets it.
 */
#include "app/ToastMessage.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"
#include "platform/content/ContentSystem.h"
#include "platform/localisation/Localization.h"

namespace {

// The group must exist at the time of the call, since its object is needed for the link. The
// setter looks the Ref up again at each step, so a group that has gone by then is skipped.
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
    std::string message = platform::Localization::Instance()
                              .GetTranslation("Toast/Deleted")
                              .value_or("{[NAME]} has been deleted.");
    // The mark is 8 characters long, the length given to replace. Only its first occurrence is
    // filled in, and a translation without it is shown unchanged.
    if (auto at = message.find("{[NAME]}"); at != std::string::npos) message.replace(at, 8, productName);
    if (!Show(message) || !clearsCurrentPack) return;
    // The label to clear comes from the stored preference; productName only fills the message.
    const std::string label = engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
    platform::ContentSystem::Of(engine()).ClearDependencyCache(label);
}

void ToastMessage::ShowText(std::string message) {
    Show(message);
}

bool ToastMessage::Show(const std::string& message) {
    if (engine::Text* t = text.get()) t->SetText(message);
    if (tweenIsPlaying) return false;
    tweenIsPlaying = true;

    if (!cg) {
        // Without a canvas group there is nothing to fade; the toast still lasts its 4.5 seconds.
        engine::Ref<ToastMessage> self(this);
        engine::Tweens::Of(engine())
            .DelayedCall(this, 4.5f,
                         [self] {
                             if (ToastMessage* t = self.get()) t->tweenIsPlaying = false;
                         })
            .SetLink(engine::Ref<engine::SceneObject>(&object()));
        return true;
    }
    // The callbacks capture Refs instead of `this`, so they can tell whether the component still
    // exists before touching it.
    engine::Ref<ToastMessage> self(this);
    engine::Ref<engine::CanvasGroup> group = cg;
    engine::Engine* e = &engine();
    // The second fade is created when the first completes: 0.5 s delay, 1 s fade in, 1 s hold and
    // 2 s fade out make 4.5 s. Starting from the current alpha avoids a jump if the group is
    // partly visible.
    Fade(*e, group, group->alpha, 1, 1, 0.5f).OnComplete([e, group, self] {
        if (!group) return;
        Fade(*e, group, 1, 0, 2, 1).OnComplete([self] {
            if (ToastMessage* t = self.get()) t->tweenIsPlaying = false;
        });
    });
    return true;
}
