/*
 * SetCloseStatus toggles between the opening and closing methods and keeps the label view and
 * isClose in step with them. Those two methods change only the icon, the animation and, on
 * closing, the outlines, so calling them directly leaves the labels and the flag as they were.
 * Missing references do not stop the remaining steps.
 */
#include "scenes/ExloderView.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/View.h"

void ExloderView::Describe(engine::Schema<ExloderView>& s) {
    using E = ExloderView;
    s.field("objectAnimation", &E::objectAnimation)
        .field("animationName", &E::animationName)
        .field("animationIcon", &E::animationIcon)
        .field("openAnimation", &E::openAnimation)
        .field("closeAnimation", &E::closeAnimation)
        .field("objectOutlineSelection", &E::objectOutlineSelection)
        .field("isAnimatorExist", &E::isAnimatorExist)
        .field("isOutlineExist", &E::isOutlineExist)
        .field("labelView", &E::labelView)
        .field("isClose", &E::isClose);
    s.op("SetCloseStatus", &E::SetCloseStatus)
        .op("PlayExplodedViewAnimation", &E::PlayExplodedViewAnimation)
        .op("CloseExplodedViewAnimation", &E::CloseExplodedViewAnimation)
        .op("ResetStatus", &E::ResetStatus);
}

void ExloderView::PlayExplodedViewAnimation() {
    // The icon shows what the next press will do, and it changes even when isAnimatorExist is off.
    if (engine::Image* icon = animationIcon.get()) icon->sprite = closeAnimation;
    if (isAnimatorExist) {
        if (engine::Animator* a = objectAnimation.get())
            a->Play(animationName);
        else
            engine::Log::Warningf("<color=yellow>ExloderView on {}: no animator to play</color>",
                                  object().Path());
    }
}

void ExloderView::CloseExplodedViewAnimation() {
    if (engine::Image* icon = animationIcon.get()) icon->sprite = openAnimation;
    if (isOutlineExist) {
        engine::SceneObject* holder = objectOutlineSelection.get();
        // The component is found and called by name through the registry, so this code needs no
        // header for its type. Renaming the component or ResetOutline would break the link without
        // a compile error.
        engine::Component* selection =
            holder ? engine::Registry::Instance().FindComponent(*holder, "ObjectOutlineSelection") : nullptr;
        if (selection)
            engine::Registry::Instance().Call(*selection, "ResetOutline", nullptr);
        else
            engine::Log::Warningf("<color=yellow>ExloderView on {}: no outline selection to reset</color>",
                                  object().Path());
    }
    // The closing state's name is built from the opening one: "Lift" would need a state called
    // "LiftReversed" in the animator.
    if (isAnimatorExist) {
        if (engine::Animator* a = objectAnimation.get())
            a->Play(animationName + "Reversed");
        else
            engine::Log::Warningf("<color=yellow>ExloderView on {}: no animator to play</color>",
                                  object().Path());
    }
}

void ExloderView::SetCloseStatus() {
    engine::View* view = labelView.get();
    // isClose true means the view is open and the next press closes it. It starts false, so the
    // first press opens.
    if (isClose) {
        CloseExplodedViewAnimation();
        if (view) view->Hide();
        isClose = false;
    } else {
        PlayExplodedViewAnimation();
        if (view) view->Show();
        isClose = true;
    }
}

// Closes without looking at isClose, so the reversed animation is played even if the view was
// already closed.
void ExloderView::ResetStatus() {
    isClose = false;
    if (engine::View* view = labelView.get()) view->Hide();
    CloseExplodedViewAnimation();
}
