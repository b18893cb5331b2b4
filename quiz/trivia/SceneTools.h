#pragma once
// Small scene helpers the quiz components share: children by path, showing and hiding, playing a clip
// on an object, copying an object, and sending an operation by name to every component of an object.
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/scene/SceneFile.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

// `path` below `object` (inactive objects included); null when `object` is null or there is none.
engine::SceneObject* ChildAt(const engine::SceneObject* object, std::string_view path);
template <typename T>
T* ComponentAt(const engine::SceneObject* object, std::string_view path) {
    engine::SceneObject* o = ChildAt(object, path);
    return o ? o->GetComponent<T>() : nullptr;
}

void SetShown(engine::SceneObject* object, bool shown);

// Plays `clip` on the Animation of `target` (one is added when missing). Returns false, doing
// nothing, when the clip or the target is not set.
bool PlayClip(engine::SceneObject* target, const AnimClip& clip, float speed = 1.0f);

// Calls `op` on every component of `object` that has it (`arg` null: none); false when none has it.
bool SendToObject(engine::SceneObject& object, std::string_view op, const engine::Json* arg = nullptr);

// Copies of objects are the engine's (engine/scene/SceneFile.h).
using engine::CloneObject;

}  // namespace Zelvora
