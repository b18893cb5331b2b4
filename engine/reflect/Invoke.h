#pragma once
// Calls one of a component's own operations by name, again and again: first after `delay` seconds of
// game time, then every `rate` seconds, for as long as the routine lives (it belongs to the component,
// and ends when it is stopped or the object is deactivated). An operation the component does not have
// is logged once and ends the repetition.
#include <string>

#include "engine/core/Component.h"

namespace engine {

RoutineId InvokeRepeating(Component& c, std::string op, float delay, float rate);

}  // namespace engine
