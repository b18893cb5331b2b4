#pragma once
// The physics world of an engine: the enabled colliders of active objects, their trigger contacts
// (found after FixedUpdate in each fixed step) and ray casts.
#include <limits>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

namespace engine {

class Engine;
class Camera;

struct Physics {
    // Every layer but "Ignore Raycast".
    static int DefaultRaycastLayers();

    // The nearest collider that `ray` hits within `maxDistance` on a layer of `layerMask`.
    static bool Raycast(Engine& engine, const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = DefaultRaycastLayers());
    // From `camera` through a screen point (pixels, top left origin), as a tap asks.
    static bool RaycastFromScreen(const Camera& camera, Vec2 screenPoint, RaycastHit& hit,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  int layerMask = DefaultRaycastLayers());

    // The colliders taking part that touch the sphere, on a layer of `layerMask`, triggers included, in
    // the order they joined the world.
    static std::vector<Collider*> OverlapSphere(Engine& engine, const Vec3& position, float radius,
                                                int layerMask = LayerMask::kEverything);

    // The pull every rigid body with `useGravity` feels, per engine; (0, -9.81, 0) by default.
    static Vec3 Gravity(Engine& engine);
    static void SetGravity(Engine& engine, const Vec3& gravity);

    // Finds the trigger contacts now instead of waiting for the next fixed step (tests, tools).
    static void SyncTriggers(Engine& engine);
};

// Adds "BoxCollider", "SphereCollider" and "Rigidbody" to the registry.
void RegisterPhysicsComponents();

}  // namespace engine
