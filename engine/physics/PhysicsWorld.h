#pragma once
// Internal: the per-engine lists of colliders and rigid bodies taking part, stepped in the engine's
// fixed phase.
namespace engine {

class Engine;
class Collider;
class Rigidbody;

namespace physics_world {
void Add(Engine& engine, Collider& c);
void Remove(Engine& engine, Collider& c);
void AddBody(Engine& engine, Rigidbody& body);
void RemoveBody(Engine& engine, Rigidbody& body);
}  // namespace physics_world

}  // namespace engine
