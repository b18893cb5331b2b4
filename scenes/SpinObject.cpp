/*
 * Turns the object a little each frame about the axes whose flags are on, while pointer events
 * switch the turning off and on.
 */
#include "scenes/SpinObject.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

void SpinObject::Describe(engine::Schema<SpinObject>& s) {
    s.field("speed", &SpinObject::speed)
        .field("up", &SpinObject::up)
        .field("down", &SpinObject::down)
        .field("left", &SpinObject::left)
        .field("right", &SpinObject::right)
        .field("forward", &SpinObject::forward)
        .field("back", &SpinObject::back)
        .field("enableRotate", &SpinObject::enableRotate);
}

void SpinObject::Update() {
    if (!enableRotate) return;
    const float step = speed * engine().time().deltaTime;
    const std::pair<bool, engine::Vec3> axes[] = {{up, {0, 1, 0}},      {down, {0, -1, 0}},
                                                  {left, {-1, 0, 0}},   {right, {1, 0, 0}},
                                                  {forward, {0, 0, 1}}, {back, {0, 0, -1}}};
    // Multiplying on the right turns about the object's own axes. Flags add up in table order, and
    // up with down cancel out. At speed 90 a 0.02 s frame turns 1.8 degrees for each flag.
    for (auto& [on, axis] : axes)
        if (on) transform().localRotation = transform().localRotation * engine::AngleAxis(step, axis);
}

void SpinObject::OnPointerDown(const engine::PointerEvent&) {
    enableRotate = false;
}
void SpinObject::OnPointerUp(const engine::PointerEvent&) {
    enableRotate = true;
}
