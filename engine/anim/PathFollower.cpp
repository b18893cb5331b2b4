/*
 * Walks the object along its points by spending a distance of speed × delta time in each update.
 * Progress lives in isMoving and nextPoint: stopping keeps nextPoint, so StartMovement goes on
 * from there, while a finished path needs ResetToStart before it can run again.
 */
#include "engine/anim/PathFollower.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

void PathFollower::Describe(Schema<PathFollower>& s) {
    s.field("points", &PathFollower::points)
        .field("speed", &PathFollower::speed)
        .field("isMoving", &PathFollower::isMoving);
    s.op("ResetToStart", &PathFollower::ResetToStart)
        .op("StartMovement", &PathFollower::StartMovement)
        .op("StopMovement", &PathFollower::StopMovement);
}

void PathFollower::ResetToStart() {
    isMoving = false;
    nextPoint = 0;
    if (!points.empty()) transform().localPosition = points[0];
}

void PathFollower::StartMovement() {
    if (points.empty()) return;
    isMoving = true;
}

void PathFollower::Update() {
    if (!isMoving) return;
    float budget = speed * engine().time().deltaTime;
    // Distance left over at a point goes into the next leg, so corners cost no speed: with a
    // budget of 5 and legs of 2 and 10, the object ends 3 units into the second.
    while (isMoving && budget > 0) {
        if (nextPoint >= int(points.size())) {
            isMoving = false;
            break;
        }
        Vec3 here = transform().localPosition;
        Vec3 goal = points[nextPoint];
        float d = glm::length(goal - here);
        if (d <= budget) {
            transform().localPosition = goal;
            budget -= d;
            ++nextPoint;
        } else {
            transform().localPosition = MoveTowards(here, goal, budget);
            budget = 0;
        }
    }
}

}  // namespace engine
