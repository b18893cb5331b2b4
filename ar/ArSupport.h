#pragma once
// Small helpers shared by the AR components.
#include <string>

#include "engine/core/SceneObject.h"

namespace artools {

// The object and every descendant, inactive ones included.
void SetLayerRecursively(engine::SceneObject& root, int layer);
// Local position zero, rotation identity, scale one.
void ResetLocalTransform(engine::Transform& t);

inline constexpr int kHeldLayer = 11;
inline constexpr int kDefaultLayer = 0;

}  // namespace artools
