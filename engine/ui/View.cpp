/*
 * Shows and hides a view by switching its object's active state, with an optional timed routine in
 * between. Show and Hide first cancel the routine in progress, then start their own and keep its
 * id in animating_. While hiding_ is set the object is still active but counts as hidden. The
 * static functions find views by category and name and pass the call on.
 */
#include "engine/ui/View.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

bool View::isVisible() const {
    return object().activeInHierarchy() && !hiding_;
}

const std::string& View::ViewName() const {
    return viewName.empty() ? object().name() : viewName;
}

void View::Show() {
    toldBeforeStart_ = true;
    // Tests the object's own flag, so a view that is on under an inactive parent counts as shown
    // and onShow stays quiet. A view in mid-hide goes on and is brought back.
    if (object().activeSelf() && !hiding_) return;
    StopAnimation();
    hiding_ = false;
    object().SetActive(true);
    if (showDuration > 0 && object().activeInHierarchy()) animating_ = StartRoutine(FinishShow(showDuration));
    onShow.Invoke();
}

void View::Hide() {
    toldBeforeStart_ = true;
    if (!object().activeSelf() || hiding_) return;
    StopAnimation();
    if (hideDuration > 0 && object().activeInHierarchy()) {
        // The object stays active while the hide plays; the routine deactivates it at the end.
        hiding_ = true;
        // A zero id means no routine is running to end the hide, so the branch below deactivates
        // at once. onHide fires when the hide begins: with hideDuration 0.5 it comes about half a
        // second before the object goes inactive.
        animating_ = StartRoutine(FinishHide(hideDuration));
        if (!animating_) {
            hiding_ = false;
            object().SetActive(false);
        }
    } else {
        object().SetActive(false);
    }
    onHide.Invoke();
}

void View::Toggle() {
    if (isVisible())
        Hide();
    else
        Show();
}

Routine View::FinishShow(float seconds) {
    co_await Seconds{seconds};
    animating_ = 0;
}

Routine View::FinishHide(float seconds) {
    co_await Seconds{seconds};
    animating_ = 0;
    // Cleared before deactivating, so that OnDisable finds no hide left to finish.
    hiding_ = false;
    object().SetActive(false);
}

void View::StopAnimation() {
    if (animating_) StopRoutine(animating_);
    animating_ = 0;
}

void View::Start() {
    // An earlier Show or Hide call wins, even one that returned early because nothing had to
    // change.
    if (startHidden && !toldBeforeStart_) object().SetActive(false);
}

void View::OnDisable() {
    // Deactivated from outside (a parent went away) in the middle of a hide: the routine that would
    // have finished it is gone, so finish it now rather than come back half hidden.
    if (object().activeInHierarchy()) return;
    animating_ = 0;
    if (hiding_) {
        hiding_ = false;
        object().SetActive(false);
    }
}

View* View::Find(const Engine& engine, std::string_view category, std::string_view name) {
    // The first match wins, so a second view with the same category and name is not reached from
    // here.
    for (View* v : engine.FindObjectsOfType<View>(true))
        if (v->category == category && v->ViewName() == name) return v;
    return nullptr;
}

bool View::ShowView(const Engine& engine, std::string_view category, std::string_view name) {
    View* v = Find(engine, category, name);
    if (!v) {
        Log::Warningf("No view '{}' in category '{}' to show", name, category);
        return false;
    }
    v->Show();
    return true;
}

bool View::HideView(const Engine& engine, std::string_view category, std::string_view name) {
    View* v = Find(engine, category, name);
    if (!v) {
        Log::Warningf("No view '{}' in category '{}' to hide", name, category);
        return false;
    }
    v->Hide();
    return true;
}

std::vector<View*> View::VisibleViews(const Engine& engine) {
    std::vector<View*> out;
    for (View* v : engine.FindObjectsOfType<View>(true))
        if (v->isVisible()) out.push_back(v);
    return out;
}

void View::Describe(Schema<View>& s) {
    s.field("category", &View::category)
        .field("viewName", &View::viewName)
        .field("startHidden", &View::startHidden);
    s.field("showDuration", &View::showDuration).field("hideDuration", &View::hideDuration);
    s.field("onShow", &View::onShow).field("onHide", &View::onHide);
    s.op("Show", &View::Show).op("Hide", &View::Hide).op("Toggle", &View::Toggle);
}

}  // namespace engine
