#pragma once
// A live copy of a scene object and everything below it: names, tags, layers, active flags, transforms
// and every described field of every registered component, as they are now. References to objects
// inside the copied tree point at the copy; references to objects outside it are left empty (the copy
// does not share them), and so are event bindings that target outside objects. Awake/OnEnable run as
// for a template instance.
#include "engine/core/SceneObject.h"

namespace engine {

// The copy goes under `parent` (nullptr: a root of the active scene). Logs and returns nullptr on error.
SceneObject* CopyObject(const SceneObject& original, SceneObject* parent);

}  // namespace engine
