/*
 * Runs a state machine whose parameters are set from outside and read in Advance, which the
 * animate clock calls while the animator is enabled. One step adds time, takes at most one
 * transition, samples the clip of the resulting state and then calls the state behaviours. Play
 * and transitions both go through Enter, which only marks a new visit; the exit and enter calls
 * wait for RunBehaviours. Parameters of all kinds share one map and are stored as floats.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <utility>

#include "engine/anim/AnimClock.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

void AnimatorTransition::Describe(Schema<AnimatorTransition>& s) {
    s.field("from", &AnimatorTransition::from)
        .field("to", &AnimatorTransition::to)
        .field("when", &AnimatorTransition::when);
}

void Animator::Describe(Schema<Animator>& s) {
    s.field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .field("transitions", &Animator::transitions)
        .field("speed", &Animator::speed)
        .field("stateLengths", &Animator::stateLengths);
    s.op("Play", &Animator::Play)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger);
}

bool Animator::HasState(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

void Animator::Play(const std::string& state) {
    if (!HasState(state)) {
        Log::Warningf("Animator on {}: no state \"{}\"", object().Path(), state);
        return;
    }
    Enter(state);
}

float Animator::CurrentStateLength() const {
    if (auto it = clips.find(current_); it != clips.end() && it->second) return it->second->length;
    if (auto it = stateLengths.find(current_); it != stateLengths.end()) return std::max(0.0f, it->second);
    return 0;
}

float Animator::NormalizedTime() const {
    float length = CurrentStateLength();
    // The share is not capped or wrapped: 3 seconds into a state of length 2 gives 1.5.
    return length > 0 ? stateTime_ / length : 1.0f;
}

// Entering the current state again restarts its time and counts as a new visit, so its behaviours
// hear exit and enter once more.
void Animator::Enter(const std::string& state) {
    current_ = state;
    stateTime_ = 0;
    newVisit_ = true;
}

void Animator::RunBehaviours() {
    // Each call goes through the object's list afresh: a behaviour may add or remove components.
    auto call = [this](const std::string& state, void (StateBehaviour::*fn)(Animator&)) {
        if (state.empty()) return;
        for (auto* b : object().GetComponents<StateBehaviour>())
            if (b->enabled() && !b->destroyed() && b->state == state) (b->*fn)(*this);
    };
    if (newVisit_) {
        // Cleared before the calls, so that a behaviour calling Play can set it again for the next
        // step.
        newVisit_ = false;
        // A state entered and left between two steps hears nothing: Play("A") then Play("B") calls
        // exit for the state visited before and enter for B. On the first visit the name left is
        // empty and no exit is called.
        std::string left = std::exchange(visited_, current_);
        call(left, &StateBehaviour::OnStateExit);
        call(current_, &StateBehaviour::OnStateEnter);
    } else {
        call(current_, &StateBehaviour::OnStateUpdate);
    }
}

// Setting a parameter replaces its kind as well as its value: SetFloat on a trigger's name turns
// it into a float, which transitions ignore.
void Animator::SetBool(const std::string& name, bool value) {
    parameters_[name] = {Parameter::Bool, value ? 1.0f : 0.0f};
}
void Animator::SetInteger(const std::string& name, int value) {
    parameters_[name] = {Parameter::Integer, float(value)};
}
void Animator::SetFloat(const std::string& name, float value) {
    parameters_[name] = {Parameter::Float, value};
}
void Animator::SetTrigger(const std::string& name) {
    parameters_[name] = {Parameter::Trigger, 1.0f};
}

void Animator::ResetTrigger(const std::string& name) {
    auto it = parameters_.find(name);
    if (it != parameters_.end() && it->second.kind == Parameter::Trigger) it->second.value = 0;
}

// This getter and the two numeric ones do not check the kind: a float of 2.5 reads as true here
// and as 2 from GetInteger. An unknown name reads as false or 0.
bool Animator::GetBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second.value != 0;
}
int Animator::GetInteger(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() ? int(it->second.value) : 0;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() ? it->second.value : 0.0f;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second.kind == Parameter::Trigger && it->second.value != 0;
}

void Animator::Advance(float seconds) {
    stateTime_ += seconds * speed;
    // The order of the list is the priority, and the loop ends at the first transition taken, so a
    // chain of moves needs one step for each.
    for (const auto& t : transitions) {
        if (!t.from.empty() && t.from != current_) continue;
        // Without this, a bool that stays true would restart the state on every step.
        if (t.from.empty() && t.to == current_) continue;
        auto it = parameters_.find(t.when);
        if (it == parameters_.end() || it->second.value == 0) continue;
        if (it->second.kind != Parameter::Trigger && it->second.kind != Parameter::Bool) continue;
        if (!HasState(t.to)) {
            Log::Warningf("Animator on {}: transition to unknown state \"{}\"", object().Path(), t.to);
            continue;
        }
        // The trigger is used up only once the target is known to exist; a transition to an
        // unknown state leaves it set. A bool stays true and can fire again.
        if (it->second.kind == Parameter::Trigger) it->second.value = 0;
        Enter(t.to);
        break;
    }
    // Looks up the state after the transitions, so one entered in this step shows its first pose
    // at once instead of a frame later.
    if (auto it = clips.find(current_); it != clips.end() && it->second)
        binding_.Sample(it->second, object(), stateTime_);
    RunBehaviours();
}

void Animator::Awake() {
    if (!current_.empty()) return;  // Play() came first
    if (!defaultState.empty() && HasState(defaultState))
        Enter(defaultState);
    else {
        if (!defaultState.empty())
            Log::Warningf("Animator on {}: default state \"{}\" is not one of its states", object().Path(),
                          defaultState);
        // A default that is empty or unknown falls back to the first state; with no states at all
        // the current state stays empty.
        if (!states.empty()) Enter(states.front());
    }
}

void Animator::OnEnable() {
    anim_clock::Add(engine(), *this);
}
void Animator::OnDisable() {
    anim_clock::Remove(engine(), *this);
}

}  // namespace engine
