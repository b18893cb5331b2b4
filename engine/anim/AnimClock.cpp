/*
 * Keeps one clock per engine, with its enabled animators and animations, and advances them by the
 * frame's delta time in the animate phase. The clock is made, and its phase hook added, on the
 * first Add or Remove for that engine. The lists hold Refs, so one that has gone empty is passed
 * over and then dropped at the end of a step.
 */
#include "engine/anim/AnimClock.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace engine::anim_clock {
namespace {

// An item listed twice would advance twice a frame, so a repeated Add changes nothing.
template <typename T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    for (auto& r : list)
        if (r.get() == &item) return;
    list.emplace_back(&item);
}

template <typename T>
void AdvanceAll(std::vector<Ref<T>>& list, float dt) {
    auto current = list;  // advancing may enable or disable others
    for (auto& r : current)
        if (T* t = r.get()) t->Advance(dt);
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

struct Clock {
    std::vector<Ref<Animator>> animators;
    std::vector<Ref<Animation>> animations;

    void Step(Engine& engine) {
        float dt = engine.time().deltaTime;
        // Animators go first, so where both kinds move the same transform in a frame, the
        // animation's value stays.
        AdvanceAll(animators, dt);
        AdvanceAll(animations, dt);
    }
};

// The phase hook owns the clock, so it goes away with the engine; this map only finds it.
std::shared_ptr<Clock> ClockOf(Engine& engine) {
    // An expired entry also keeps a new engine at a reused address from getting the old clock.
    static std::map<Engine*, std::weak_ptr<Clock>> clocks;
    if (auto it = clocks.find(&engine); it != clocks.end())
        if (auto clock = it->second.lock()) return clock;
    std::erase_if(clocks, [](auto& entry) { return entry.second.expired(); });
    auto clock = std::make_shared<Clock>();
    engine.AddPhaseHook(Phase::Animate, [clock](Engine& e) { clock->Step(e); });
    clocks[&engine] = clock;
    return clock;
}

}  // namespace

void Add(Engine& engine, Animator& a) {
    AddOnce(ClockOf(engine)->animators, a);
}
void Remove(Engine& engine, Animator& a) {
    std::erase_if(ClockOf(engine)->animators, [&](const Ref<Animator>& r) { return !r || r.get() == &a; });
}
void Add(Engine& engine, Animation& a) {
    AddOnce(ClockOf(engine)->animations, a);
}
void Remove(Engine& engine, Animation& a) {
    std::erase_if(ClockOf(engine)->animations, [&](const Ref<Animation>& r) { return !r || r.get() == &a; });
}

}  // namespace engine::anim_clock
