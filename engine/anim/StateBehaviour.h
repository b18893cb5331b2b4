#pragma once
// A behaviour of one animator state: a component on the animator's object that names its state in
// `state`. The animator calls OnStateEnter in the first animate step of each visit to that state
// (a Play of the same state is a new visit), OnStateUpdate in each later step of the visit, and
// OnStateExit in the step that leaves it. Only enabled behaviours are called; the animator's own
// pause (disabled, or its object inactive) pauses them too.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Animator;

class StateBehaviour : public Component {
  public:
    virtual void OnStateEnter(Animator& /*animator*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/) {}
    virtual void OnStateExit(Animator& /*animator*/) {}

    // Derived types take this in with `s.base<StateBehaviour>()`.
    static void Describe(Schema<StateBehaviour>& s) { s.field("state", &StateBehaviour::state); }

    std::string state;
};

}  // namespace engine
