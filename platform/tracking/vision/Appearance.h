#pragma once
// Whether a frame shows a target where a homography puts it. The target's picture, small and softened,
// is compared cell by cell with the frame warped back onto it (normalised cross-correlation, so a change
// of light does not matter). Only cells with texture count: a plain cell says nothing. Nor do the cells a
// card shares with another card of its dataset (a series' border, its title band and logo): they would
// agree just as well with the other card, so they say nothing about which card this is.
//
// The recogniser checks every find with it before reporting it, and every tracked target on every frame:
// a target whose look no longer agrees (taken away, covered, or followed to a wrong place) is let go.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/tracking/vision/LucasKanade.h"

namespace platform::vision {

inline constexpr int kLookSize = 128;  // long side of a look, pixels
inline constexpr int kLookCell = 16;

struct TargetLook {
    cv::Mat image;       // CV_32F, kLookSize on its long side, softened
    cv::Mat normalised;  // the same, each cell zero-mean and of unit norm
    double scale = 1;    // look pixels per working-image pixel
    int cols = 0, rows = 0;
    std::vector<char> textured;  // per cell, row by row
    std::vector<char> shared;    // per cell: the same as another card of the dataset
    // Each cell as a short zero-mean unit vector, for finding the cells cards share.
    std::vector<std::vector<float>> signature;
    bool empty() const { return image.empty(); }
};

// `workingGrey`: the card scaled to its working size (CardWorkingImage).
TargetLook MakeLook(const cv::Mat& workingGrey);

// Marks the cells that looks of one size share, in each of them. `looks` are those of one dataset.
void MarkSharedCells(std::vector<TargetLook*>& looks);

// The share of the target's own textured cells in view that agree with the frame, 0..1; -1 when too few
// such cells are in view to say. `frame` is the frame's pyramid (level 0 full size); `h` maps the
// working image to frame pixels.
// With `rivals` (the other cards of the dataset laid out as this one), a cell only agrees when it looks
// more like this card than like any of them: a find that merely fits the frame no worse than a
// look-alike is not taken for this card.
double LookAgreement(const FlowPyramid& frame, const TargetLook& look, const cv::Matx33d& h,
                     const std::vector<const TargetLook*>& rivals = {});

// The share of the textured cells of `a` that `b` has the same (both looks of one size; 0 otherwise).
double SameShare(const TargetLook& a, const TargetLook& b);

// Whether the working-image point `p` lies in a cell the card shares with another.
bool InSharedCell(const TargetLook& look, cv::Point2f p);

// The card's own parts (255) and those it shares (0), in working-image pixels; empty when it shares none.
cv::Mat OwnMask(const TargetLook& look, cv::Size working);

// Whether the card has textured cells of its own (not shared): else its look can never tell it apart.
bool HasOwnCells(const TargetLook& look);

// The share of a card's textured cells it shares with other cards.
double SharedShare(const TargetLook& look);

}  // namespace platform::vision
