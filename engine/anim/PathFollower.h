#pragma once
// Moves its object along a path of points (in its parent's space) at `speed` units per second, once
// from the first point to the last. ResetToStart puts it back on the first point and stops it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

class PathFollower : public Component {
  public:
    void ResetToStart();
    void StartMovement();
    void StopMovement() { isMoving = false; }

    void Update() override;
    static void Describe(Schema<PathFollower>& s);

    std::vector<Vec3> points;
    float speed = 1;
    bool isMoving = false;
    int nextPoint = 0;
};

}  // namespace engine
