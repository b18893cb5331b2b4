#pragma once
// A rigid body: makes its object move under gravity and forces in the physics world's fixed step.
// The body's colliders (on its object) push against the other non-trigger colliders; a kinematic body
// is moved only by its transform and pushes others without being pushed. The solver is small and
// deterministic: each step integrates velocity (gravity, forces, drag) and position, then separates
// each body from what it touches, treating the body's collider as its inscribed sphere.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

class Rigidbody : public Component {
  public:
    static void Describe(Schema<Rigidbody>& s);
    void OnEnable() override;
    void OnDisable() override;

    // Force (mass x distance / s^2) over the next step, an impulse now, or the mass-free forms.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // A push away from `position`, full at the centre and fading linearly to nothing at `radius`
    // (0: no fading), applied at the body's centre; `upwardsModifier` lowers the push's origin by that
    // many units (against gravity), so bodies are thrown up as well as out.
    void AddExplosionForce(float explosionForce, const Vec3& position, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    float mass = 1;  // kept above zero
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};  // radians per second about the world axes

    // What the next step applies, in velocity change per second: gathered forces over mass.
    Vec3 pendingAcceleration{0, 0, 0};
};

}  // namespace engine
