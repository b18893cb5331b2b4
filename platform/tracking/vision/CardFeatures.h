#pragma once
// Keypoints and 256-bit binary (rBRIEF) descriptors of a card image or a camera frame, found with FAST on
// a small image pyramid and spread over the image with a per-cell cap, so that a busy corner of the
// picture cannot take every feature. A card's features are stored in its dataset's ".dat"
// (Serialize/Deserialize; layout in docs/formats.md).
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::vision {

struct FeatureOptions {
    int maxFeatures = 500;
    int levels = 4;
    float scaleFactor = 1.3f;
    int fastThreshold = 16;
    int cellSize = 40;  // level-0 pixels; each cell keeps about its share of maxFeatures
    // Level l gets a share of maxFeatures in proportion to scaleFactor^(-levelShare * l): 2 is in
    // proportion to the level's area; lower keeps more for the small levels.
    float levelShare = 2;
    // Where a level's corners at fastThreshold fall short of its budget (a soft photograph, a blurred
    // frame), corners down to this threshold make up the rest.
    int lowFastThreshold = 0;  // 0: none
};

// What the recogniser uses for frames, and for cards (which get more levels: a card is matched from
// far away as well as close up).
FeatureOptions FrameFeatureOptions();
FeatureOptions CardFeatureOptions();

// Long side, in pixels, that card images are scaled to before their features are found.
inline constexpr int kCardWorkingSize = 400;

struct Features {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;  // CV_8UC1, one 32-byte row per keypoint
};

// `grey` is 8-bit, one channel. With a `mask` (8-bit, the size of `grey`), only keypoints where it is set.
Features ExtractFeatures(const cv::Mat& grey, const FeatureOptions& options, const cv::Mat& mask = {});

struct CardFeatures {
    int width = 0,
        height = 0;  // the working image the keypoints are in (the card scaled to kCardWorkingSize)
    int imageWidth = 0, imageHeight = 0;  // the card image itself
    Features features;

    std::vector<std::byte> Serialize() const;
    // Refuses anything malformed with `error` (sizes that do not add up, keypoints outside the image).
    static std::optional<CardFeatures> Deserialize(std::span<const std::byte> bytes, std::string& error);
};

// The card image (grey, BGR or BGRA) scaled to the working size, in grey.
cv::Mat CardWorkingImage(const cv::Mat& image);
// `ownMask` (8-bit, the working image's size) marks the parts of the card that are its own, not shared
// with the other cards of its dataset: most of the features are spent there, so that a card whose
// series design is busier than its own picture is still told apart by it.
CardFeatures ComputeCardFeatures(const cv::Mat& image, const cv::Mat& ownMask = {});
// The share of a card's features that lie where `ownMask` is set.
double OwnShare(const CardFeatures& card, const cv::Mat& ownMask);
// 8-bit grey from grey, BGR or BGRA; empty for anything else.
cv::Mat ToGrey(const cv::Mat& frame);

}  // namespace platform::vision
