#pragma once
// What a component hears when a finger (or the mouse) presses, lifts or taps on its object's collider.
#include "engine/math/Math.h"

namespace engine {

struct PointerEvent {
    Vec2 position{0, 0};  // screen pixels, top left origin
    int fingerId = 0;     // -1 for the mouse
};

}  // namespace engine
