#pragma once
// Measures a card finder on generated views (ViewGenerator.h): recall on views where the card covers at
// least a tenth of the frame tilted by at most 50 degrees, false finds on frames without a card, corner
// error and time per frame. Shared by `quorrel dataset eval`, the benchmark and its baseline.
#include <array>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <vector>

namespace platform::vision {

struct FoundCard {
    int card = -1;  // index into the cards
    std::array<cv::Point2f, 4> corners{};
};
// Finds cards in one BGR frame, treating it as new.
using CardFinder = std::function<std::vector<FoundCard>(const cv::Mat& frame)>;

struct EvalSummary {
    int frames = 0;
    int eligible = 0, found = 0;      // views in the recall condition, and those found (right card)
    int cardViews = 0, foundAny = 0;  // every view with a card
    int wrong = 0;                    // views whose card was taken for another
    int emptyFrames = 0, falseFrames = 0;
    double recall = 0, recallAll = 0, falseRate = 0;
    double medianCornerError = 0;  // pixels, mean of the four corners, over the right finds
    double medianMs = 0, meanMs = 0;
};

inline constexpr double kRecallMinArea = 0.10;
inline constexpr double kRecallMaxTilt = 50;

EvalSummary Evaluate(const std::vector<cv::Mat>& cards, const CardFinder& finder, int frames,
                     std::uint64_t seed);

}  // namespace platform::vision
