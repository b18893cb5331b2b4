// Turning a transform about a point and toward a target, in world space under turned parents.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

using namespace engine;

namespace {

// Measures the distance between the two points, so one tolerance covers the error of all three
// axes together and a miss is reported once.
void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(glm::distance(got, want), 0, 1e-4f)
        << what << ": got " << got.x << " " << got.y << " " << got.z;
}

TEST(Transforms, RotateAroundSwingsThePositionAndTurnsTheObject) {
    struct Case {
        const char* what;
        Vec3 start, point, axis;
        float degrees;
        Vec3 position, forward;
    };
    // With no rotation an object faces +z, so a quarter turn about y takes its forward to +x and
    // the point (1, 0, 0) to (0, 0, -1). In the third case the half turn about z swings the origin
    // across (1, 0, 0) to (2, 0, 0) but leaves forward alone, as it lies on the axis.
    const Case cases[] = {
        {"a quarter turn about y through the origin",
         {1, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         90,
         {0, 0, -1},
         {1, 0, 0}},
        {"about its own position it only turns", {2, 3, 4}, {2, 3, 4}, {0, 1, 0}, 90, {2, 3, 4}, {1, 0, 0}},
        {"about a point beside it", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 180, {2, 0, 0}, {0, 0, 1}},
        {"an unnormalised axis", {0, 0, 1}, {0, 0, 0}, {5, 0, 0}, 90, {0, -1, 0}, {0, -1, 0}},
        {"a zero axis does nothing", {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, 90, {1, 2, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Engine engine;
        SceneObject* parent = engine.CreateObject("Parent");
        parent->transform().localPosition = {5, 0, 0};
        parent->transform().SetLocalEulerAngles({0, 90, 0});  // the turn is in world space all the same
        SceneObject* o = engine.CreateObject("Atom", parent);
        // The world pose is set after the parent is placed, since moving the parent later would
        // carry the child off its start.
        o->transform().SetPosition(c.start);
        o->transform().SetRotation(QuatIdentity());
        o->transform().RotateAround(c.point, c.axis, c.degrees);
        ExpectNear(o->transform().position(), c.position, c.what);
        ExpectNear(o->transform().forward(), c.forward, c.what);
    }
}

TEST(Transforms, LookAtFacesTheTargetAndStandsStillOnIt) {
    Engine engine;
    SceneObject* parent = engine.CreateObject("Card");
    parent->transform().SetLocalEulerAngles({0, 0, 30});
    SceneObject* watcher = engine.CreateObject("Watcher", parent);
    watcher->transform().SetPosition({0, 0, -2});
    watcher->transform().LookAt({3, 0, 2});
    // From (0, 0, -2) to (3, 0, 2) the offset is (3, 0, 4), of length 5, so forward is (0.6, 0,
    // 0.8).
    ExpectNear(watcher->transform().forward(), glm::normalize(Vec3{3, 0, 4}), "toward the target");
    EXPECT_NEAR(watcher->transform().right().y, 0, 1e-4f) << "kept upright";
    const Quat before = watcher->transform().rotation();
    watcher->transform().LookAt({0, 0, -2});
    // A target at the object's own position gives no direction. The comparison is exact, so the
    // rotation must be left untouched, not computed anew.
    EXPECT_EQ(watcher->transform().rotation(), before);
}

}  // namespace
