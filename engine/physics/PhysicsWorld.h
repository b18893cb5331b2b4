#pragma once
// Internal: the per-engine list of colliders taking part, stepped in the engine's fixed phase.
namespace engine {

class Engine;
class Collider;

namespace physics_world {
void Add(Engine& engine, Collider& c);
void Remove(Engine& engine, Collider& c);
}  // namespace physics_world

}  // namespace engine
