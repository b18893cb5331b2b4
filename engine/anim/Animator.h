#pragma once
// A state machine of named states. A state is a name and the time spent in it, which is what the
// app's logic reads; a state with a clip in `clips` (a model's animation of the same name) moves the
// clip's transforms below this object each step, from the state's start (no blending between states).
//
// Parameters are made by setting them. Each frame (while the animator is enabled and its object
// active) the first transition whose `from` is the current state (or "" for any state) and whose
// `when` parameter is a set trigger or a true bool moves to `to`; a trigger is used up by the
// transition it fires and otherwise stays set until ResetTrigger. A transition from any state never
// re-enters the current state. A disabled animator is paused: it keeps its state and time.
// Components deriving from StateBehaviour on the same object hear their state's enter, update and
// exit (engine/anim/StateBehaviour.h).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

struct AnimatorTransition {
    std::string from;  // "" for any state
    std::string to;
    std::string when;  // a trigger or bool parameter

    static void Describe(Schema<AnimatorTransition>& s);
};

class Animator : public Component {
  public:
    static void Describe(Schema<Animator>& s);

    // Jumps to `state` from its beginning; an unknown state is logged and nothing changes.
    void Play(const std::string& state);
    const std::string& currentState() const { return current_; }
    // Scaled seconds × speed since the current state began.
    float currentStateTime() const { return stateTime_; }
    bool HasState(const std::string& state) const;
    // The current state's length in seconds: its clip's length, else its entry in `stateLengths`, else 0.
    float CurrentStateLength() const;
    // Time in the current state as a share of its length (1 once played through); a state without a
    // length reads as played through.
    float NormalizedTime() const;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // Called by the animate phase with the frame's scaled seconds.
    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<std::string> states;
    std::string defaultState;  // "" for the first of `states`
    std::vector<AnimatorTransition> transitions;
    float speed = 1.0f;
    std::map<std::string, float> stateLengths;  // seconds, for states without a clip
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;  // by state; set by code

  private:
    ClipBinding binding_;
    struct Parameter {
        enum Kind { Bool, Integer, Float, Trigger } kind = Bool;
        float value = 0;  // bools and triggers as 0 or 1
    };
    void Enter(const std::string& state);
    // Calls the state behaviours: exit and enter when a new visit began since the last step, else update.
    void RunBehaviours();

    std::string current_;
    float stateTime_ = 0;
    std::string visited_;    // the state whose behaviours were last entered
    bool newVisit_ = false;  // a Play or transition since the last RunBehaviours
    std::map<std::string, Parameter, std::less<>> parameters_;
};

}  // namespace engine
