#pragma once
// 6-DoF pose of a flat target from where its four corners appear in a frame, its printed size and the
// camera's intrinsics (planar PnP, IPPE), in the engine's axes: left-handed, y up, z forward from the
// camera. The target's own axes: x along its width to the right, z along its height towards its top
// edge, y out of its printed face; its origin is its centre.
#include <array>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/tracking/TrackingTypes.h"
#include "platform/tracking/vision/Intrinsics.h"

namespace platform::vision {

// Corners in frame pixels: top-left, top-right, bottom-right, bottom-left. Nullopt when no pose fits
// (corners behind the camera, a degenerate quad, no intrinsics).
std::optional<Pose> PoseFromCorners(const std::array<cv::Point2f, 4>& corners, float width, float height,
                                    const Intrinsics& intrinsics);
// Where the corners of a target of this size at `pose` appear (the inverse, for tests and tools).
std::array<cv::Point2f, 4> ProjectTarget(const Pose& pose, float width, float height,
                                         const Intrinsics& intrinsics);

}  // namespace platform::vision
