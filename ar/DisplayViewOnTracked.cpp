/*
 * Matches views and objects to what the AR scene is showing. DisplayViewOnTracked shows one of two
 * views at a time; isReareOpen records which, and Update brings the views back in line with it.
 * SetActiveGameObjectOnTrack switches the first child of an object given directly or by path.
 * OntrackedOverlay looks for tagged content on each update and hides its overlay while there is
 * some.
 */
#include "ar/DisplayViewOnTracked.h"

#include <array>
#include <string_view>

#include "ar/PersistentObjectManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

// ---- DisplayViewOnTracked ----

void DisplayViewOnTracked::Describe(engine::Schema<DisplayViewOnTracked>& s) {
    s.field("reareView", &DisplayViewOnTracked::reareView);
    s.field("buttonsView", &DisplayViewOnTracked::buttonsView);
    s.field("isReareOpen", &DisplayViewOnTracked::isReareOpen);
    s.op("ShowView", &DisplayViewOnTracked::ShowView);
    s.op("HideView", &DisplayViewOnTracked::HideView);
    s.op("ShowRereView", &DisplayViewOnTracked::ShowRereView);
    s.op("HideRereView", &DisplayViewOnTracked::HideRereView);
}

// Makes buttonsView the one on show. Both the view and the flag are checked because they can
// differ, for example when reareView was hidden without HideRereView; the flag ends up false
// either way.
void DisplayViewOnTracked::ShowView() {
    auto* reare = reareView.get();
    if ((reare && reare->isVisible()) || isReareOpen) {
        if (reare) reare->Hide();
        isReareOpen = false;
    }
    if (auto* b = buttonsView.get()) b->Show();
}

// Leaves neither view open. While a persistent object is held, the next Update shows buttonsView
// again, so the hiding lasts only when there is none.
void DisplayViewOnTracked::HideView() {
    if (isReareOpen) {
        if (auto* r = reareView.get()) r->Hide();
        isReareOpen = false;
    }
    if (auto* b = buttonsView.get()) b->Hide();
}

void DisplayViewOnTracked::ShowRereView() {
    if (auto* r = reareView.get()) r->Show();
    if (auto* b = buttonsView.get()) b->Hide();
    // The flag is what makes this state last: while it is set, Update shows reareView again if
    // something else hid it.
    isReareOpen = true;
}

void DisplayViewOnTracked::HideRereView() {
    if (auto* r = reareView.get()) r->Hide();
    if (auto* b = buttonsView.get()) b->Show();
    isReareOpen = false;
}

void DisplayViewOnTracked::Update() {
    auto* manager = PersistentObjectManager::instance.get();
    // With no persistent object nothing is enforced, and the views stay as the last call left
    // them.
    if (!manager || !manager->persistentObject) return;
    if (isReareOpen) {
        if (auto* r = reareView.get(); r && !r->isVisible()) r->Show();
    } else {
        // Only when something would change: showing every frame would restart show animations.
        auto* b = buttonsView.get();
        auto* r = reareView.get();
        // Either mismatch is enough, a hidden buttonsView or a visible reareView, and ShowView
        // puts both right in one call.
        if ((b && !b->isVisible()) || (r && r->isVisible())) ShowView();
    }
}

// ---- SetActiveGameObjectOnTrack ----

void SetActiveGameObjectOnTrack::Describe(engine::Schema<SetActiveGameObjectOnTrack>& s) {
    // The cast picks the overload that takes a path; the bare name would be ambiguous between that
    // and the one taking an object.
    s.op("SetHideGameObject", static_cast<void (SetActiveGameObjectOnTrack::*)(std::string)>(
                                  &SetActiveGameObjectOnTrack::SetHideGameObject));
    s.op("SetSHowGameObject", static_cast<void (SetActiveGameObjectOnTrack::*)(std::string)>(
                                  &SetActiveGameObjectOnTrack::SetSHowGameObject));
}

// The object itself keeps its state; only its first child is switched. A null object or a null
// first child is passed over silently.
void SetActiveGameObjectOnTrack::SetHideGameObject(engine::SceneObject* obj) {
    if (auto* first = obj ? obj->GetChild(0) : nullptr) first->SetActive(false);
}

void SetActiveGameObjectOnTrack::SetSHowGameObject(engine::SceneObject* obj) {
    if (auto* first = obj ? obj->GetChild(0) : nullptr) first->SetActive(true);
}

void SetActiveGameObjectOnTrack::SetHideGameObject(std::string path) {
    auto* obj = engine().Find(path);
    // The warning does not end the call: the null goes on to the other overload, which ignores it.
    if (!obj) engine::Log::Warningf("SetActiveGameObjectOnTrack: no object \"{}\"", path);
    SetHideGameObject(obj);
}

void SetActiveGameObjectOnTrack::SetSHowGameObject(std::string path) {
    auto* obj = engine().Find(path);
    if (!obj) engine::Log::Warningf("SetActiveGameObjectOnTrack: no object \"{}\"", path);
    SetSHowGameObject(obj);
}

// ---- OntrackedOverlay ----

void OntrackedOverlay::Describe(engine::Schema<OntrackedOverlay>& s) {
    s.field("overlayGraphics", &OntrackedOverlay::overlayGraphics);
}

bool OntrackedOverlay::ContentInView(const engine::Engine& engine) {
    // Content hides the overlay only if its tag is listed here, so a new kind of content needs an
    // entry and a larger array size.
    static constexpr std::array<std::string_view, 10> kTags = {
        "SPACE-ANIMATION",  "SPACE",         "DINOSAURS",     "GEOMETRY", "LANDANIMALS", "PREPOSITIONS",
        "maintrafficlight", "TRAFFIC_LIGHT", "HUMAN_ANATOMY", "zinnet"};
    bool found = false;
    engine.ForEachObject(
        [&](engine::SceneObject& o) {
            // The callback cannot stop the walk, so after a match the remaining objects just
            // return here. Untagged objects are dropped before the ten comparisons.
            if (found || !o.activeInHierarchy() || o.CompareTag("Untagged")) return;
            for (auto tag : kTags)
                if (o.CompareTag(tag)) found = true;
        },
        /*includeInactive=*/false);
    return found;
}

void OntrackedOverlay::Update() {
    auto* overlay = overlayGraphics.get();
    if (!overlay) return;
    bool hide = ContentInView(engine());
    // Acts only on a change: while content stays in view and the overlay is already hidden,
    // neither branch runs.
    if (hide && overlay->isVisible())
        overlay->Hide();
    else if (!hide && !overlay->isVisible())
        overlay->Show();
}
