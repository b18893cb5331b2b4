/*
 * Turns box and sphere colliders into world-space shapes and answers ray, nearest-point and
 * overlap questions about them. Enabling a collider adds it to the engine's physics world and
 * disabling takes it out. The queries derive position, axes and size from the object's transform
 * on each call, so they follow movement at once and keep no cached state here. The two free
 * functions at the end test shapes against each other: one picks a pair test by concrete type, the
 * other needs only ClosestPoint.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace engine {

SceneObject* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}

void Collider::Describe(Schema<Collider>& s) {
    s.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

void Collider::OnEnable() {
    physics_world::Add(engine(), *this);
}

void Collider::OnDisable() {
    physics_world::Remove(engine(), *this);
}

// ---- box ----

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    s.base<Collider>();
    s.field("size", &BoxCollider::size);
}

BoxCollider::Oriented BoxCollider::WorldBox() const {
    const Transform& t = object().transform();
    Quat r = t.rotation();
    Vec3 scale = t.lossyScale();
    Oriented box;
    box.centre = t.TransformPoint(center);
    box.axes[0] = Rotate(r, Vec3{1, 0, 0});
    box.axes[1] = Rotate(r, Vec3{0, 1, 0});
    box.axes[2] = Rotate(r, Vec3{0, 0, 1});
    // A mirrored (negative) scale must not give a negative half size, which would break the clamps
    // and slab tests: size 2 at scale -3 gives half 3.
    box.half = glm::abs(size * scale) * 0.5f;
    return box;
}

// Slab test: the ray's entry and exit distances for each pair of faces narrow [tNear, tFar], and
// an empty range is a miss. With half size 1 centred 5 ahead on x, e = 5 and f = 1 give 6 and 4,
// swapped to enter at 4 and leave at 6. A miss leaves `hit` untouched.
bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Oriented box = WorldBox();
    Vec3 delta = box.centre - ray.origin;
    float tNear = 0, tFar = maxDistance;
    int nearAxis = -1;
    float nearSign = 0;
    for (int i = 0; i < 3; ++i) {
        float e = glm::dot(box.axes[i], delta);
        float f = glm::dot(box.axes[i], ray.direction);
        if (std::abs(f) > 1e-7f) {
            float t1 = (e + box.half[i]) / f, t2 = (e - box.half[i]) / f;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tNear) {
                tNear = t1;
                nearAxis = i;
                nearSign = f > 0 ? -1.0f : 1.0f;  // the face turned towards the ray
            }
            tFar = std::min(tFar, t2);
            if (tNear > tFar) return false;
        } else if (-e - box.half[i] > 0 || -e + box.half[i] < 0) {
            return false;  // parallel to this slab and outside it
        }
    }
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = tNear;
    hit.point = ray.GetPoint(tNear);
    // nearAxis stays -1 when the ray starts inside the box; the hit is then at distance 0 and its
    // normal faces back along the ray.
    hit.normal = nearAxis >= 0 ? box.axes[nearAxis] * nearSign : -ray.direction;
    return true;
}

Vec3 BoxCollider::ClosestPoint(const Vec3& point) const {
    Oriented b = WorldBox();
    Vec3 d = point - b.centre;
    Vec3 closest = b.centre;
    for (int i = 0; i < 3; ++i)
        closest += b.axes[i] * std::clamp(glm::dot(d, b.axes[i]), -b.half[i], b.half[i]);
    return closest;
}

// ---- sphere ----

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    s.base<Collider>();
    s.field("radius", &SphereCollider::radius);
}

Vec3 SphereCollider::WorldCentre() const {
    return object().transform().TransformPoint(center);
}

float SphereCollider::WorldRadius() const {
    Vec3 s = glm::abs(object().transform().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

// Solves t*t + 2*b*t + cc = 0, which holds only for a ray direction of unit length. From 5 units
// away, straight at a sphere of radius 1: b = -5, cc = 24, disc = 1, so t = 4.
bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vec3 c = WorldCentre();
    float r = WorldRadius();
    Vec3 m = ray.origin - c;
    float b = glm::dot(m, ray.direction);
    float cc = glm::dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;  // outside and pointing away
    float disc = b * b - cc;
    if (disc < 0) return false;
    // A start inside the sphere makes the nearer root negative; it is raised to 0, so the hit is
    // at the origin itself.
    float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    hit.collider = const_cast<SphereCollider*>(this);
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    Vec3 n = hit.point - c;
    hit.normal = glm::length(n) > 1e-7f ? glm::normalize(n) : -ray.direction;
    return true;
}

Vec3 SphereCollider::ClosestPoint(const Vec3& point) const {
    Vec3 c = WorldCentre();
    float r = WorldRadius();
    Vec3 d = point - c;
    float len = glm::length(d);
    // A point at the centre has len 0 and returns here, so the division never sees zero.
    return len <= r ? point : c + d * (r / len);
}

// ---- overlaps ----

namespace {

bool SphereSphere(const SphereCollider& a, const SphereCollider& b) {
    float r = a.WorldRadius() + b.WorldRadius();
    Vec3 d = a.WorldCentre() - b.WorldCentre();
    return glm::dot(d, d) <= r * r;
}

bool BoxSphere(const BoxCollider& box, const SphereCollider& sphere) {
    auto b = box.WorldBox();
    Vec3 c = sphere.WorldCentre();
    Vec3 d = c - b.centre;
    Vec3 closest = b.centre;
    for (int i = 0; i < 3; ++i)
        closest += b.axes[i] * std::clamp(glm::dot(d, b.axes[i]), -b.half[i], b.half[i]);
    Vec3 gap = c - closest;
    float r = sphere.WorldRadius();
    return glm::dot(gap, gap) <= r * r;
}

// Separating axes of two oriented boxes: their 3 + 3 face normals and the 9 cross products of edges.
bool BoxBox(const BoxCollider& a, const BoxCollider& b) {
    auto A = a.WorldBox(), B = b.WorldBox();
    Vec3 t = B.centre - A.centre;
    auto separates = [&](Vec3 axis) {
        float len = glm::length(axis);
        if (len < 1e-6f) return false;  // parallel edges: covered by the face axes
        axis /= len;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += A.half[i] * std::abs(glm::dot(A.axes[i], axis));
            rb += B.half[i] * std::abs(glm::dot(B.axes[i], axis));
        }
        // The boxes are apart on this axis when the distance between centres exceeds the sum of
        // their projected half widths; the small margin keeps touching boxes counted as
        // overlapping despite rounding.
        return std::abs(glm::dot(t, axis)) > ra + rb + 1e-6f;
    };
    for (int i = 0; i < 3; ++i)
        if (separates(A.axes[i]) || separates(B.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(glm::cross(A.axes[i], B.axes[j]))) return false;
    return true;
}

}  // namespace

// A centre inside the collider gives a zero gap, so it counts as touching even with radius 0.
bool ColliderTouchesSphere(const Collider& c, const Vec3& centre, float radius) {
    Vec3 gap = c.ClosestPoint(centre) - centre;
    return glm::dot(gap, gap) <= radius * radius;
}

bool CollidersOverlap(const Collider& a, const Collider& b) {
    auto* boxA = dynamic_cast<const BoxCollider*>(&a);
    auto* boxB = dynamic_cast<const BoxCollider*>(&b);
    auto* sphA = dynamic_cast<const SphereCollider*>(&a);
    auto* sphB = dynamic_cast<const SphereCollider*>(&b);
    if (boxA && boxB) return BoxBox(*boxA, *boxB);
    if (sphA && sphB) return SphereSphere(*sphA, *sphB);
    if (boxA && sphB) return BoxSphere(*boxA, *sphB);
    if (sphA && boxB) return BoxSphere(*boxB, *sphA);
    // A collider that is neither box nor sphere overlaps nothing, so a new shape needs its own
    // cases above.
    return false;
}

}  // namespace engine
