#pragma once
// The physics world of an engine: the enabled colliders of active objects, their trigger contacts
// (found after FixedUpdate in each fixed step) and ray casts.
#include <limits>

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

    // Finds the trigger contacts now instead of waiting for the next fixed step (tests, tools).
    static void SyncTriggers(Engine& engine);
};

// Adds "BoxCollider" and "SphereCollider" to the registry.
void RegisterPhysicsComponents();

}  // namespace engine
