#pragma once
// Pyramidal Lucas-Kanade point tracking. The recogniser builds one pyramid per frame and every tracked
// target follows its points through it; a target's template keeps its own pyramid, built once.
#include <opencv2/core.hpp>
#include <vector>

namespace platform::vision {

struct FlowPyramid {
    std::vector<cv::Mat> images;  // CV_8U, level 0 full size, each next level half the size
    bool empty() const { return images.empty(); }
};

FlowPyramid BuildFlowPyramid(const cv::Mat& grey, int levels);
// The same into `out`, reusing its memory (a pyramid per frame would otherwise be a fresh allocation).
void BuildFlowPyramid(const cv::Mat& grey, int levels, FlowPyramid& out);

// Moves each point of `from` (in `previous`) to where it is in `next`. `to` holds the starting guesses
// when it has as many points as `from` (else `from` is the guess) and the result; `ok` is cleared for
// points that leave the image or sit on too little texture. Gradients are taken only in the windows
// around the points, never over whole images.
void TrackPoints(const FlowPyramid& previous, const FlowPyramid& next, const std::vector<cv::Point2f>& from,
                 std::vector<cv::Point2f>& to, std::vector<unsigned char>& ok, int window = 15);

}  // namespace platform::vision
