/*
 * Follows one flat target from frame to frame by optical flow on a small set of corner points.
 * Start picks the points inside the target's quad and stores each twice, in the frame and in the
 * target's working image. Track moves the frame points, fits a homography from the working image
 * to them and picks new points when too many are lost or the target has grown in view.
 * RefineHomography works separately against a small template of the target, and Correct takes over
 * a better homography without picking points again.
 */
#include "platform/tracking/vision/FrameTracker.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/vision/Detector.h"

namespace platform::vision {
namespace {

constexpr int kTrackPoints = 48;

cv::Point2f Apply(const cv::Matx33d& h, cv::Point2f p) {
    cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return cv::Point2f(float(v[0] / v[2]), float(v[1] / v[2]));
}

// The part of the target's quad inside the frame, pixels squared.
double AreaInView(const std::array<cv::Point2f, 4>& quad, cv::Size frame) {
    // Projecting a corner divides by its third coordinate, which can give an infinite or undefined
    // position; such a quad counts as having no area.
    for (auto& c : quad)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return 0;
    std::vector<cv::Point2f> q(quad.begin(), quad.end()), clipped;
    std::vector<cv::Point2f> f{
        {0, 0}, {float(frame.width), 0}, {float(frame.width), float(frame.height)}, {0, float(frame.height)}};
    return std::max(0.f, cv::intersectConvexConvex(q, f, clipped));
}

// Starts a new pick when the target's area in view has grown by this much since the last.
constexpr double kReseedGrowth = 1.3;

}  // namespace

TargetTemplate MakeTemplate(const cv::Mat& working) {
    TargetTemplate t;
    if (working.empty()) return t;
    t.scale = double(kTemplateSize) / std::max(working.cols, working.rows);
    // The lower bound of 1 keeps the short side of a very narrow image from rounding to nothing.
    cv::resize(working, t.image,
               cv::Size(std::max(1, int(std::lround(working.cols * t.scale))),
                        std::max(1, int(std::lround(working.rows * t.scale)))),
               0, 0, cv::INTER_AREA);
    cv::goodFeaturesToTrack(t.image, t.points, 60, 0.01, 12, cv::noArray(), 5);
    t.pyramid = BuildFlowPyramid(t.image, 1);
    return t;
}

// Warps the frame into the template's view, finds the template's points in it and refits from
// where they lie. `h` is written only on success, so after false the caller still has the old one.
bool RefineHomography(const cv::Mat& grey, const TargetTemplate& tmpl, cv::Matx33d& h) {
    if (tmpl.image.empty() || tmpl.points.size() < 8 || grey.empty()) return false;
    // Template pixels to frame pixels.
    cv::Matx33d s(tmpl.scale, 0, 0.5 * tmpl.scale - 0.5, 0, tmpl.scale, 0.5 * tmpl.scale - 0.5, 0, 0, 1);
    // `s` maps pixel centres, hence the half-pixel terms: at scale 0.5, working x = 3 becomes
    // 1.25.
    cv::Matx33d ht = h * s.inv();
    cv::Mat warped;
    cv::warpPerspective(grey, warped, ht, tmpl.image.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> ok;
    // One level: the homography being refined is already within a few pixels.
    TrackPoints(tmpl.pyramid, BuildFlowPyramid(warped, 1), tmpl.points, moved, ok, kTrackWindow);
    std::vector<cv::Point2f> src, dst;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (!ok[i]) continue;
        if (cv::norm(moved[i] - tmpl.points[i]) > 12) continue;
        cv::Point2f f = Apply(ht, moved[i]);
        // Outside the frame the warp only repeats border pixels, so a match there says nothing
        // about the card.
        if (f.x < 0 || f.y < 0 || f.x >= grey.cols || f.y >= grey.rows) continue;
        src.push_back(tmpl.points[i]);
        dst.push_back(f);
    }
    if (src.size() < 8) return false;
    cv::Mat mask;
    cv::Mat r = cv::findHomography(src, dst, cv::RANSAC, 1.5, mask, 200, 0.995);
    // At least half the matches must agree, and never fewer than 8: 30 matches need 15, 12 need 8.
    if (r.empty() || cv::countNonZero(mask) < std::max<int>(8, int(src.size()) / 2)) return false;
    h = cv::Matx33d(r) * s;
    return true;
}

// Leaves `motion_` alone, so picking new points from within Track keeps the prediction for the
// next frame. With too little of the target in view no points remain, and the next Track returns
// false.
void FrameTracker::Start(const cv::Mat& grey, const cv::Matx33d& h, cv::Size working) {
    h_ = h;
    working_ = working;
    frames_ = 0;
    ref_.clear();
    cur_.clear();
    auto quad = ProjectCorners(h, working);
    seededView_ = AreaInView(quad, grey.size());
    cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end())) &
                   cv::Rect(0, 0, grey.cols, grey.rows);
    if (box.width < 8 || box.height < 8) {
        seeded_ = 0;
        quality_ = 0;
        return;
    }
    cv::Mat mask(box.size(), CV_8UC1, cv::Scalar(0));
    std::vector<cv::Point> poly;
    for (auto& c : quad) poly.emplace_back(int(std::lround(c.x)) - box.x, int(std::lround(c.y)) - box.y);
    cv::fillConvexPoly(mask, poly, cv::Scalar(255));
    // Keep clear of the card's outline: points on it slide along the edge.
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 3);
    std::vector<cv::Point2f> pts;
    // Smaller targets get closer points: a 200x150 box gives 17.7 px, and 400x300 would give 35.4
    // but is held at 30.
    double spacing = std::clamp(std::sqrt(double(box.area()) / (kTrackPoints * 2)), 4.0, 30.0);
    cv::goodFeaturesToTrack(grey(box), pts, kTrackPoints, 0.01, spacing, mask, 5);
    cv::Matx33d inv = h.inv();
    for (auto& p : pts) {
        cv::Point2f f = p + cv::Point2f(float(box.x), float(box.y));
        cur_.push_back(f);
        ref_.push_back(Apply(inv, f));
    }
    seeded_ = int(cur_.size());
    quality_ = seeded_ >= 8 ? 1.f : 0.f;
}

// The points stay where they are in the frame; their working-image partners are recomputed, or the
// next fit would pull back to the old homography.
void FrameTracker::Correct(const cv::Matx33d& h) {
    h_ = h;
    cv::Matx33d inv = h.inv();
    for (std::size_t i = 0; i < cur_.size(); ++i) ref_[i] = Apply(inv, cur_[i]);
}

// Points drift off a target that moves or turns; they are picked again before their loss would show as
// a limited status (the recogniser's line is 0.6).
constexpr float kReseedQuality = 0.6f;

// The early failures leave the points and `h_` as they were; a failure after Start has already
// replaced them.
bool FrameTracker::Track(const FlowPyramid& previous, const FlowPyramid& current, const cv::Mat& grey) {
    if (cur_.size() < 8 || previous.empty() || current.empty()) return false;
    std::vector<cv::Point2f> next(cur_.size());
    // Starts the search where the last motion would take each point, so steady movement leaves
    // only the change in speed to find.
    for (std::size_t i = 0; i < cur_.size(); ++i) next[i] = Apply(motion_, cur_[i]);
    std::vector<unsigned char> ok;
    TrackPoints(previous, current, cur_, next, ok, kTrackWindow);
    std::vector<cv::Point2f> src, dst;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!ok[i]) continue;
        src.push_back(ref_[i]);
        dst.push_back(next[i]);
    }
    if (src.size() < 8) return false;
    cv::Mat mask;
    cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, 3.0, mask, 200, 0.995);
    if (h.empty()) return false;
    int inliers = cv::countNonZero(mask);
    if (inliers < 8) return false;
    cv::Matx33d H(h);
    if (!PlausibleQuad(ProjectCorners(H, working_), grey.size())) return false;
    ref_.clear();
    cur_.clear();
    // Outliers are dropped until the next pick, so the points dwindle and `quality_` falls with
    // them.
    for (std::size_t i = 0; i < src.size(); ++i) {
        if (!mask.at<unsigned char>(int(i))) continue;
        ref_.push_back(src[i]);
        cur_.push_back(dst[i]);
    }
    // Needs the previous `h_`, so it must come before the assignment below. The check that follows
    // allows a zoom of 1.2 (determinant 1.44) but not 1.3 (1.69).
    motion_ = H * h_.inv();
    // A motion no card makes between two frames (a flip, a huge zoom) is no guess for the next one.
    if (!std::isfinite(motion_(2, 2)) ||
        std::abs(cv::determinant(cv::Matx22d(motion_(0, 0), motion_(0, 1), motion_(1, 0), motion_(1, 1))) -
                 1) > 0.5)
        motion_ = cv::Matx33d::eye();
    h_ = H;
    ++frames_;
    // With 48 points picked, 30 left give 0.625 and 28 give 0.58, which triggers a new pick.
    quality_ = float(inliers) / float(std::max(seeded_, 1));
    const bool grown = AreaInView(ProjectCorners(h_, working_), grey.size()) > kReseedGrowth * seededView_;
    if (grown && quality_ >= kReseedQuality) {
        // Start sets the quality to 1 or 0; growth alone is no reason to report better tracking,
        // so the measured value is put back.
        const float kept = quality_;
        Start(grey, h_, working_);
        if (seeded_ < 8) return false;
        quality_ = kept;
    } else if (quality_ < kReseedQuality) {
        // Saved because Start overwrites it. The new quality compares the two picks: 36 points
        // after 48 give 0.75.
        const int before = seeded_;
        Start(grey, h_, working_);
        if (seeded_ < 8) return false;
        quality_ = std::min(1.f, float(seeded_) / float(std::max(before, 1)));
    }
    return true;
}

}  // namespace platform::vision
