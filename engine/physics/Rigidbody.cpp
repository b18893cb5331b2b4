/*
 * Enrols a rigid body in the physics world while it is enabled and turns pushes into motion.
 * AddForce either changes velocity at once or gathers into pendingAcceleration for the next step.
 * AddExplosionForce works out a direction and strength, then goes through AddForce, which alone
 * handles mass and kinematic bodies.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Describe(Schema<Rigidbody>& s) {
    s.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity);
}

void Rigidbody::OnEnable() {
    physics_world::AddBody(engine(), *this);
}

void Rigidbody::OnDisable() {
    physics_world::RemoveBody(engine(), *this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the divisions finite at zero mass. With mass 2, a Force of 10 adds 5 to the
    // pending acceleration, while an Impulse of 10 adds 5 to velocity now.
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force:
            pendingAcceleration += force / m;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    const Vec3 centre = transform().position();
    // "Up" is against gravity, which a card's content may point along its card.
    const Vec3 gravity = Physics::Gravity(engine());
    const float pull = glm::length(gravity);
    const Vec3 up = pull > 1e-6f ? -gravity / pull : Vec3{0, 1, 0};
    const Vec3 origin = position - up * upwardsModifier;
    Vec3 away = centre - origin;
    const float distance = glm::length(away);
    // Beyond the radius (measured from the explosion itself) nothing is felt.
    if (radius > 0 && glm::length(centre - position) > radius) return;
    // A body exactly at the lowered origin has no direction, and dividing by zero would give NaN,
    // so it goes along world Y.
    away = distance > 1e-6f ? away / distance : Vec3{0, 1, 0};
    // Distance 4 in radius 10 gives 0.6. The clamp matters because distance runs from the lowered
    // origin and can exceed the radius, which would turn the push into a pull.
    const float share = radius > 0 ? std::clamp(1 - distance / radius, 0.0f, 1.0f) : 1.0f;
    AddForce(away * (explosionForce * share), mode);
}

}  // namespace engine
