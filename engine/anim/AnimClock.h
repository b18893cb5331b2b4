#pragma once
// Internal: the per-engine list of enabled animators and animations, advanced in the animate phase.
namespace engine {

class Engine;
class Animator;
class Animation;

namespace anim_clock {
void Add(Engine& engine, Animator& a);
void Remove(Engine& engine, Animator& a);
void Add(Engine& engine, Animation& a);
void Remove(Engine& engine, Animation& a);
}  // namespace anim_clock

}  // namespace engine
