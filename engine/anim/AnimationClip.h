#pragma once
// Keyframed curves that move transforms: the clip an Animation plays, or the clip of an Animator's
// state. A curve names its object by a path below the animated object ("" for the object itself,
// "Body/Head" for a descendant) and one transform property; sampling sets that property on the object
// at a time. Clips are immutable once made and shared by every player of one model.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;

struct AnimationCurve {
    enum class Property { Position, Rotation, Scale };
    std::string path;
    Property property = Property::Position;
    bool step = false;         // holds each key until the next, instead of blending
    std::vector<float> times;  // seconds, not decreasing
    std::vector<Vec4> values;  // x, y, z (and w for rotations), one per time
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimationCurve> curves;
};

// The objects a clip's curves move below one object, found once and kept while they live.
class ClipBinding {
  public:
    // Sets every curve's property on its object at `seconds` into the clip (wrapped when it loops).
    void Sample(const std::shared_ptr<const AnimationClip>& clip, SceneObject& root, float seconds);

  private:
    std::weak_ptr<const AnimationClip> bound_;  // weak: a new clip at a freed one's address is still new
    Ref<SceneObject> root_;
    std::vector<Ref<SceneObject>> targets_;  // one per curve; none when the path is not there
};

}  // namespace engine
