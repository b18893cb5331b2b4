#pragma once
// Follows one found target from frame to frame, far cheaper than detecting it again: points inside the
// target are tracked with pyramidal Lucas-Kanade between consecutive frames and the homography is refitted
// to them (RANSAC). The points start where the last frame's motion carries them (constant velocity), so a
// fast move is followed from its second frame on. When much more of the target has come into view than
// when its points were picked (it entered from the frame's edge), they are picked again over all of it. Every
// few frames, and right after detection, the homography is refined against the target's own picture
// (RefineHomography), which keeps the drift of frame-to-frame tracking from adding up.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/tracking/vision/LucasKanade.h"

namespace platform::vision {

// A target's picture for refinement: grey, scaled to kTemplateSize on its long side, with the points
// worth tracking in it.
struct TargetTemplate {
    cv::Mat image;
    FlowPyramid pyramid;
    std::vector<cv::Point2f> points;  // in `image` pixels
    double scale = 1;                 // `image` pixels per working-image pixel
};
inline constexpr int kTemplateSize = 256;
TargetTemplate MakeTemplate(const cv::Mat& workingGrey);

// Refines `h` (working image to frame pixels) by aligning the frame, warped back onto the template, with
// the template. False (and `h` unchanged) when too few points agree.
bool RefineHomography(const cv::Mat& grey, const TargetTemplate& tmpl, cv::Matx33d& h);

class FrameTracker {
  public:
    // Picks points to follow inside the target in `grey`, where `h` places it.
    void Start(const cv::Mat& grey, const cv::Matx33d& h, cv::Size working);
    // `previous` (with gradients) and `current` are the pyramids of the last frame and this one. False
    // when the target is lost.
    bool Track(const FlowPyramid& previous, const FlowPyramid& current, const cv::Mat& grey);

    // Moves the target to `h` (refined), keeping the points being followed.
    void Correct(const cv::Matx33d& h);
    const cv::Matx33d& homography() const { return h_; }
    void SetHomography(const cv::Matx33d& h) { h_ = h; }
    // The share of the points first picked that still agree with the homography, 0..1. Below 0.6 the
    // points are picked again, and the quality is what the new pick found against the old one: low when
    // the target is leaving the view, blurred or covered, 1 when it merely moved on.
    float quality() const { return quality_; }
    int framesTracked() const { return frames_; }

  private:
    std::vector<cv::Point2f> ref_;  // working-image pixels
    std::vector<cv::Point2f> cur_;  // frame pixels
    cv::Matx33d h_ = cv::Matx33d::eye();
    cv::Matx33d motion_ = cv::Matx33d::eye();  // the last frame's motion, frame to frame pixels
    cv::Size working_;
    double seededView_ = 0;  // the target's area in view when its points were picked
    int seeded_ = 0;
    float quality_ = 0;
    int frames_ = 0;
};

inline constexpr int kTrackWindow = 15;
inline constexpr int kTrackLevels = 4;

}  // namespace platform::vision
