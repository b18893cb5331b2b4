#include "platform/tracking/vision/Pose.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/calib3d.hpp>

namespace platform::vision {
namespace {

// OpenCV's camera is right-handed with y down; the engine's is left-handed with y up: flip y.
const cv::Matx33d kCameraFlip(1, 0, 0, 0, -1, 0, 0, 0, 1);
// The target's engine axes (x right, y out of the face, z to the top edge) in the OpenCV target axes used
// for PnP (x right, y down the image, z into the face).
const cv::Matx33d kTargetAxes(1, 0, 0, 0, 0, -1, 0, -1, 0);

std::array<cv::Point3d, 4> TargetCorners(float width, float height) {
    double w = width / 2.0, h = height / 2.0;
    return {cv::Point3d(-w, -h, 0), cv::Point3d(w, -h, 0), cv::Point3d(w, h, 0), cv::Point3d(-w, h, 0)};
}

cv::Matx33d CameraMatrix(const Intrinsics& in) {
    return cv::Matx33d(in.fx, 0, in.cx, 0, in.fy, in.cy, 0, 0, 1);
}

}  // namespace

std::optional<Pose> PoseFromCorners(const std::array<cv::Point2f, 4>& corners, float width, float height,
                                    const Intrinsics& in) {
    if (!in.valid() || !(width > 0) || !(height > 0)) return std::nullopt;
    for (auto& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
    auto object = TargetCorners(width, height);
    std::vector<cv::Point3d> obj(object.begin(), object.end());
    std::vector<cv::Point2d> img(corners.begin(), corners.end());
    cv::Mat rvec, tvec;
    bool ok = false;
    try {
        ok = cv::solvePnP(obj, img, CameraMatrix(in), cv::Mat(in.distortion, false), rvec, tvec, false,
                          cv::SOLVEPNP_IPPE);
    } catch (const cv::Exception&) {
        ok = false;
    }
    if (!ok || tvec.empty() || !(tvec.at<double>(2) > 0)) return std::nullopt;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    cv::Matx33d re = kCameraFlip * r * kTargetAxes;
    cv::Vec3d t(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
    cv::Vec3d te = kCameraFlip * t;
    glm::mat3 m;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[c][row] = float(re(row, c));  // glm is column-major
    Pose p;
    p.position = engine::Vec3(float(te[0]), float(te[1]), float(te[2]));
    p.rotation = glm::normalize(glm::quat_cast(m));
    return p;
}

std::array<cv::Point2f, 4> ProjectTarget(const Pose& pose, float width, float height, const Intrinsics& in) {
    glm::mat3 m = glm::mat3_cast(pose.rotation);
    cv::Matx33d re;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) re(row, c) = m[c][row];
    // Undo the axis changes: r = flip * re * axes^T (both are their own inverses up to transpose).
    cv::Matx33d r = kCameraFlip * re * kTargetAxes.t();
    cv::Vec3d t = kCameraFlip * cv::Vec3d(pose.position.x, pose.position.y, pose.position.z);
    cv::Mat rvec;
    cv::Rodrigues(r, rvec);
    auto object = TargetCorners(width, height);
    std::vector<cv::Point3d> obj(object.begin(), object.end());
    std::vector<cv::Point2d> img;
    cv::projectPoints(obj, rvec, cv::Mat(t), CameraMatrix(in), cv::Mat(in.distortion, false), img);
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = cv::Point2f(float(img[i].x), float(img[i].y));
    return out;
}

}  // namespace platform::vision
