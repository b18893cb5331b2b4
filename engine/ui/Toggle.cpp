/*
 * Switches toggles and lets a group turn the others off when one comes on. Set handles the
 * toggle's own changes, consulting registeredIn_, the group whose list it has joined. `group` is
 * merely the assigned one: an inactive toggle remembers it and joins in OnEnable, then leaves in
 * OnDisable.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
    if (isOn == on) return;
    ToggleGroup* g = registeredIn_.get();
    // The last toggle that is on in such a group cannot be switched off; the request is dropped
    // without a notification.
    if (!on && g && !g->allowSwitchOff) {
        bool anotherOn = false;
        for (auto& t : g->toggles_)
            if (t && t.get() != this && t->isOn) anotherOn = true;
        if (!anotherOn) return;
    }
    // The order matters to listeners: if A is on and B is switched on, B is already on when A
    // hears false, and B hears true last.
    isOn = on;
    if (on && g) g->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

bool Toggle::Flip() {
    if (!Interactable(*this)) return false;
    bool before = isOn;
    SetIsOn(!isOn);
    // Set may refuse the change, so the result comes from comparing states.
    return isOn != before;
}

void Toggle::SetGroup(ToggleGroup* g) {
    // The old group is left first, so the toggle is never listed in two groups.
    if (ToggleGroup* old = registeredIn_.get()) old->Unregister(*this);
    registeredIn_.Reset();
    group.Reset(g);
    if (g && IsActiveAndEnabled()) {
        registeredIn_.Reset(g);
        g->Register(*this);
        if (isOn) g->NotifyToggleOn(*this, true);
    }
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group.get()) {
        registeredIn_.Reset(g);
        g->Register(*this);
        // The toggle that comes on last wins, as if it had just been switched on.
        if (isOn) g->NotifyToggleOn(*this, true);
    }
}

void Toggle::OnDisable() {
    // Uses the group actually joined, since `group` is a public field and may have been reassigned
    // meanwhile.
    if (ToggleGroup* g = registeredIn_.get()) g->Unregister(*this);
    registeredIn_.Reset();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    Flip();
}

void Toggle::Describe(Schema<Toggle>& s) {
    s.base<Selectable>();
    s.field("isOn", &Toggle::isOn)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("group", &Toggle::group);
    s.op("SetIsOn", &Toggle::SetIsOn)
        .op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .op("Flip", &Toggle::Flip);
}

// ---- ToggleGroup ----

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t && t->isOn) out.push_back(t.get());
    return out;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    // Toggles() returns a separate list, so callbacks that register or unregister toggles do not
    // disturb this loop. Writing isOn directly bypasses the rule in Set that would keep the last
    // one on.
    for (Toggle* t : Toggles())
        if (t->isOn) {
            t->isOn = false;
            t->onValueChanged.Invoke(false);
        }
}

// "First" is registration order, and only toggles registered by now are considered.
void ToggleGroup::Start() {
    // A group that may not be all off starts with its first toggle on.
    if (!allowSwitchOff && !AnyTogglesOn())
        if (auto all = Toggles(); !all.empty()) all.front()->SetIsOn(true);
}

void ToggleGroup::Register(Toggle& t) {
    // Drops references to destroyed toggles; the check below makes repeated registration harmless.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    for (Toggle* t : Toggles())
        if (t != &on && t->isOn) {
            // Set directly, because the toggle coming on already satisfies the group's rule.
            t->isOn = false;
            if (notify) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::Describe(Schema<ToggleGroup>& s) {
    s.field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .op("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}

}  // namespace engine
