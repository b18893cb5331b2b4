#pragma once
// Measures a card finder on generated views (ViewGenerator.h): recall on views where the card covers at
// least a tenth of the frame tilted by at most 50 degrees, false finds on frames without a card, corner
// error and time per frame, and recall per condition (area, tilt, occlusion, blur). Sequences measure a
// tracking finder over time: a card enters, moves fast, is covered by a hand, leaves over a still
// background and comes back. Shared by `quorrel dataset eval`, the benchmark and its baseline.
#include <array>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/tracking/vision/ViewGenerator.h"

namespace platform::vision {

struct FoundCard {
    int card = -1;  // index into the cards
    std::array<cv::Point2f, 4> corners{};
};
// Finds cards in one BGR frame, treating it as new.
using CardFinder = std::function<std::vector<FoundCard>(const cv::Mat& frame)>;

// Recall within one condition: views with the card (any area, any tilt) and those found.
struct ConditionRecall {
    std::string name;  // "area 5-10%", "tilt 50-60", "occlusion 15-50%", "motion blur", ...
    int views = 0, found = 0;
};

struct EvalSummary {
    int frames = 0;
    int eligible = 0, found = 0;      // views in the recall condition, and those found (right card)
    int cardViews = 0, foundAny = 0;  // every view with a card
    int wrong = 0;                    // views whose card was taken for another
    int emptyFrames = 0, falseFrames = 0;
    double recall = 0, recallAll = 0, falseRate = 0;
    double medianCornerError = 0;  // pixels, mean of the four corners, over the right finds
    double medianMs = 0, meanMs = 0;
    std::vector<ConditionRecall> conditions;
};

inline constexpr double kRecallMinArea = 0.10;
inline constexpr double kRecallMaxTilt = 50;

EvalSummary Evaluate(const std::vector<cv::Mat>& cards, const CardFinder& finder, int frames,
                     std::uint64_t seed, const ViewOptions& options = {});

// The harder views' cards and backgrounds: card art cut from photographs and illustrations, the cards
// sharing a series' design, and photographed backgrounds. Without folders, the scikit-image data images
// and the desktop backgrounds installed on this machine; else alternate images of the folders.
inline constexpr int kMinHarderCardScore = 40;
struct HarderSet {
    std::vector<cv::Mat> cards, backgrounds;
    int leftOut = 0;  // cards rated below kMinHarderCardScore
};
std::optional<HarderSet> MakeHarderSet(const std::vector<std::string>& photoFolders, std::string& error);

// Finds cards in one frame of a sequence at `seconds`, following them from the frames before.
using SequenceFinder = std::function<std::vector<FoundCard>(const cv::Mat& frame, double seconds)>;

struct SequenceSummary {
    int sequences = 0, frames = 0;
    int cardFrames = 0, foundFrames = 0;   // frames showing the card (mostly in view), and those found
    int wrongFrames = 0;                   // frames reporting a card that is not in view
    int emptyFrames = 0, ghostFrames = 0;  // frames after the card has left, and those still reporting it
    std::vector<int> framesToFirst;        // per entry (first and return), frames until found (-1: never)
    std::vector<int> ghostSurvives;        // per removal, frames the card is still reported
    std::vector<double> errorAfterMove;    // per fast move, corner error 3 frames after it began (px)
    double medianFramesToFirst = 0, worstGhost = 0, medianErrorAfterMove = 0;
};

// `reset` is called before each sequence (a new recogniser state); `finder` then sees its frames in order.
SequenceSummary EvaluateSequences(const std::vector<cv::Mat>& cards, const std::function<void()>& reset,
                                  const SequenceFinder& finder, int sequences, std::uint64_t seed,
                                  const ViewOptions& options = {});

}  // namespace platform::vision
