#pragma once
// Colliders: the shapes the physics world knows. A box or a sphere placed by its object's transform
// (position, rotation and scale) around a local `center`. A collider takes part while it is enabled and
// its object is active. A trigger collider does not push anything; it reports contacts: each physics
// step the world tells both objects of every pair that touches, at least one of them a trigger, whether
// the contact began (OnTriggerEnter), goes on (OnTriggerStay) or ended (OnTriggerExit). Every component
// of the two objects hears it, disabled components included.
#include <limits>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

struct Ray;
class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    SceneObject* object() const;
};

class Collider : public Component {
  public:
    static void Describe(Schema<Collider>& s);
    void OnEnable() override;
    void OnDisable() override;

    // The nearest point where `ray` enters this shape within `maxDistance`; false when it misses.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    // The point of this shape nearest to `point` (world space); `point` itself when it is inside.
    virtual Vec3 ClosestPoint(const Vec3& point) const = 0;

    bool isTrigger = false;
    Vec3 center{0, 0, 0};
};

class BoxCollider : public Collider {
  public:
    static void Describe(Schema<BoxCollider>& s);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    Vec3 ClosestPoint(const Vec3& point) const override;
    // The box in world space: its centre, its three unit axes and its half sizes along them.
    struct Oriented {
        Vec3 centre;
        Vec3 axes[3];
        Vec3 half;
    };
    Oriented WorldBox() const;

    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    static void Describe(Schema<SphereCollider>& s);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    Vec3 ClosestPoint(const Vec3& point) const override;
    Vec3 WorldCentre() const;
    // The radius times the largest of the object's scales.
    float WorldRadius() const;

    float radius = 0.5f;
};

// Whether two colliders overlap now (touching counts).
bool CollidersOverlap(const Collider& a, const Collider& b);
// Whether a collider reaches into the sphere (touching counts).
bool ColliderTouchesSphere(const Collider& c, const Vec3& centre, float radius);

}  // namespace engine
