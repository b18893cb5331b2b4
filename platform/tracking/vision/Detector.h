#pragma once
// Finds targets in one frame: the frame's features are looked up in the index over every target
// (TargetIndex.h), each lookup votes for its target, and the few targets with the most votes are
// verified geometrically: a RANSAC homography, a sanity check of the quad it makes, then matching
// guided by that homography for more (and more precise) correspondences and a final fit.
//
// Features a card shares with others of its dataset (its series' border, title band, logo) count for
// little in the vote: they cannot say which card is in view. A find must rest on enough of the card's own
// features, and where two cards are found in one place the stronger must win by a clear margin on its own
// features, or neither is reported.
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/TargetIndex.h"

namespace platform::vision {

struct DetectorOptions {
    int maxDistance = 64;  // bits, for a descriptor match
    int candidates = 4;    // targets verified per frame, most votes first
    int minVotes = 8;
    int minInliers = 15;        // after the guided fit
    int minOwnInliers = 6;      // of them, on the card's own features (fewer when it has few)
    double ownMargin = 1.5;     // own inliers the winner of one place needs over the runner-up
    double ransacPixels = 5.0;  // first fit
};

struct Detection {
    int target = 0;
    cv::Matx33d homography;  // the target's working image to frame pixels
    int inliers = 0;
    int ownInliers = 0;  // inliers on features the card does not share
    int matches = 0;
};

class Detector {
  public:
    // The targets' features; `Detection::target` is an index into this list. `shared`, when given, marks
    // per target and keypoint the features it shares with other targets.
    void SetTargets(std::vector<std::shared_ptr<const CardFeatures>> targets,
                    std::vector<std::vector<char>> shared = {});
    // Targets whose `skip` entry is set are not looked for (those being tracked). Best first.
    std::vector<Detection> Detect(const Features& frame, cv::Size frameSize, const std::vector<char>& skip,
                                  int maxResults) const;
    std::size_t targetCount() const { return targets_.size(); }
    DetectorOptions options;

  private:
    bool Verify(int target, const Features& frame, cv::Size frameSize, const std::vector<IndexMatch>& matches,
                Detection& out) const;

    std::vector<std::shared_ptr<const CardFeatures>> targets_;
    std::vector<std::vector<char>> shared_;
    std::vector<int> own_;  // per target, its own features
    TargetIndex index_;
};

// A homography whose quad is plausible as a card seen by a camera: convex, not mirrored, not degenerate,
// of a sensible size for the frame.
bool PlausibleQuad(const std::array<cv::Point2f, 4>& quad, cv::Size frameSize);
std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& h, cv::Size working);

}  // namespace platform::vision
