#pragma once
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

// Governs a subtree: an interactable flag that every control below obeys, and a fade.
class CanvasGroup : public Component {
  public:
    static void Describe(Schema<CanvasGroup>& s);

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The root of a UI tree; higher sorting orders draw over lower ones.
class Canvas : public Component {
  public:
    static void Describe(Schema<Canvas>& s);

    int sortingOrder = 0;
    Color background{0, 0, 0, 0};  // painted under the canvas's objects; transparent lets the cameras show
};

}  // namespace engine
