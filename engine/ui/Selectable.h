#pragma once
// What the controls a user can operate share: the interactable flag, and the rule that decides whether
// they answer at all.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Selectable : public Component {
  public:
    void SetInteractable(bool value) { interactable = value; }

    static void Describe(Schema<Selectable>& s);

    bool interactable = true;
    // The control's looks: a tint over its image while idle, held down, and not interactable.
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// True when `c` is active and enabled, its own interactable flag (if it has one) is set, and every
// enabled CanvasGroup on its object or a parent is interactable. Alpha plays no part.
bool Interactable(const Component& c);

}  // namespace engine
