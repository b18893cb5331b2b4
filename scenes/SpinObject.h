#pragma once
// Spins about its own axes at `speed` degrees per second once released; a finger held on it pauses it.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class SpinObject : public engine::Component {
  public:
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    static void Describe(engine::Schema<SpinObject>& s);

    float speed = 0;
    bool up = false, down = false, left = false, right = false, forward = false, back = false;
    bool enableRotate = false;
};
