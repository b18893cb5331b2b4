/*
 * Runs a button's onClick, directly through Click or from a pointer by way of Tap, with
 * Interactable as the gate for both.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Selection.h"
#include "engine/ui/Text.h"

namespace engine {

bool Button::Click() {
    if (!Interactable(*this)) return false;
    onClick.Invoke();
    return true;
}

Text* Button::Label() const {
    return object().GetComponentInChildren<Text>(true);
}

bool Button::Tap() {
    if (!Interactable(*this)) return false;
    // Comes after the check, so a blocked button does not take the selection.
    UISelection::Select(&object());
    return Click();
}

void Button::OnPointerClick(const PointerEvent&) {
    Tap();
}

void Button::Describe(Schema<Button>& s) {
    s.base<Selectable>();
    s.field("onClick", &Button::onClick).op("Click", &Button::Click);
}

}  // namespace engine
