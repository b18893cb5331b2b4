#pragma once
// How well a card image will be recognised, as `quorrel dataset build` reports it: a score from 0 to 100
// and warnings a series author can act on.
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/tracking/vision/CardFeatures.h"

namespace platform::vision {

struct CardRating {
    int score = 0;  // 0..100
    std::vector<std::string> warnings;
    int features = 0;
    double coverage = 0;    // share of the card's cells (8 x 8) holding features
    double repetition = 0;  // share of features with a near twin elsewhere on the card
    double contrast = 0;    // standard deviation of the grey levels
    double shared = 0;      // share of the card's picture that other cards of its dataset show too
};

// `image` is the card (grey, BGR or BGRA); `features` its features (ComputeCardFeatures).
CardRating RateCard(const cv::Mat& image, const CardFeatures& features);

// Rates the cards of one dataset, each on its own and against the others: what cards share (a series'
// border, title band, logo) cannot tell them apart, so it does not count towards a card's score, and
// two cards that are mostly the same are named in a warning on each.
std::vector<CardRating> RateDataSet(const std::vector<std::string>& names, const std::vector<cv::Mat>& images,
                                    const std::vector<CardFeatures>& features);

}  // namespace platform::vision
