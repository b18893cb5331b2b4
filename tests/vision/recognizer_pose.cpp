// The pose from a target's corners, against poses whose corners are known exactly.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/tracking/vision/Pose.h"

using namespace platform;
using namespace platform::vision;

TEST(RecognizerPose, RecoversPosesFromTheirCorners) {
    Intrinsics in = Intrinsics::FromFieldOfView(640, 480, 60);
    struct Case {
        const char* what;
        engine::Vec3 position, euler;
    } cases[] = {
        {"facing the camera", {0, 0, 0.5f}, {-90, 0, 0}},
        {"off to the side and turned", {0.08f, -0.05f, 0.4f}, {-70, 25, 10}},
        {"far and steep", {-0.1f, 0.06f, 1.2f}, {-40, -30, 170}},
    };
    for (auto& c : cases) {
        Pose truth{c.position, engine::QuatFromEuler(c.euler)};
        auto corners = ProjectTarget(truth, 0.1f, 0.075f, in);
        auto pose = PoseFromCorners(corners, 0.1f, 0.075f, in);
        ASSERT_TRUE(pose) << c.what;
        EXPECT_LT(glm::length(pose->position - truth.position), 1e-4f) << c.what;
        EXPECT_GT(std::abs(glm::dot(pose->rotation, truth.rotation)), 0.99999f) << c.what;
    }
}

// The engine's axes: a card held straight up in front of the camera, top edge up, is ahead (z) of it
// with its face (y) towards the camera and its top (z) up.
TEST(RecognizerPose, UsesTheEngineAxes) {
    Intrinsics in = Intrinsics::FromFieldOfView(640, 480, 60);
    float f = float(in.fx), w = 0.1f, h = 0.05f, d = 0.5f;
    float hw = f * w / 2 / d, hh = f * h / 2 / d;
    std::array<cv::Point2f, 4> corners{cv::Point2f(320 - hw, 240 - hh), cv::Point2f(320 + hw, 240 - hh),
                                       cv::Point2f(320 + hw, 240 + hh), cv::Point2f(320 - hw, 240 + hh)};
    auto pose = PoseFromCorners(corners, w, h, in);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->position.x, 0, 1e-4);
    EXPECT_NEAR(pose->position.y, 0, 1e-4);
    EXPECT_NEAR(pose->position.z, d, 1e-4);
    engine::Vec3 face = engine::Rotate(pose->rotation, {0, 1, 0}),
                 top = engine::Rotate(pose->rotation, {0, 0, 1});
    EXPECT_NEAR(face.z, -1, 1e-4);
    EXPECT_NEAR(top.y, 1, 1e-4);
}

TEST(RecognizerPose, RefusesWhatNoCameraSees) {
    Intrinsics in = Intrinsics::FromFieldOfView(640, 480, 60);
    std::array<cv::Point2f, 4> nan{cv::Point2f(std::nanf(""), 0), {1, 0}, {1, 1}, {0, 1}};
    EXPECT_FALSE(PoseFromCorners(nan, 0.1f, 0.1f, in));
    EXPECT_FALSE(PoseFromCorners({cv::Point2f(0, 0), {10, 0}, {10, 10}, {0, 10}}, 0.1f, 0.1f, Intrinsics{}));
}
