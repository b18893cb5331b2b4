#include "platform/tracking/vision/CardRating.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/tracking/vision/Appearance.h"
#include "platform/tracking/vision/TargetIndex.h"

namespace platform::vision {

CardRating RateCard(const cv::Mat& image, const CardFeatures& card) {
    CardRating r;
    const auto& kps = card.features.keypoints;
    r.features = int(kps.size());
    cv::Mat grey = ToGrey(image);
    if (!grey.empty()) {
        cv::Scalar mean, dev;
        cv::meanStdDev(grey, mean, dev);
        r.contrast = dev[0];
    }
    if (card.width > 0 && card.height > 0 && !kps.empty()) {
        // Fine enough that a card with a large plain part shows it.
        constexpr int kGrid = 8;
        bool cells[kGrid * kGrid] = {};
        for (auto& k : kps) {
            int cx = std::clamp(int(k.pt.x * kGrid / card.width), 0, kGrid - 1),
                cy = std::clamp(int(k.pt.y * kGrid / card.height), 0, kGrid - 1);
            cells[cy * kGrid + cx] = true;
        }
        r.coverage = std::count(cells, cells + kGrid * kGrid, true) / double(kGrid * kGrid);
        // A feature with a near twin far from it matches in two places at once: the card repeats itself.
        int twins = 0;
        const cv::Mat& d = card.features.descriptors;
        for (int i = 0; i < d.rows; ++i)
            for (int j = 0; j < d.rows; ++j) {
                if (i == j || cv::norm(kps[i].pt - kps[j].pt) < 0.1 * std::max(card.width, card.height))
                    continue;
                if (Hamming256(d.ptr(i), d.ptr(j)) <= 24) {
                    ++twins;
                    break;
                }
            }
        r.repetition = double(twins) / d.rows;
    }
    double amount = std::min(1.0, r.features / 400.0);
    double contrast = std::min(1.0, r.contrast / 50.0);
    double score = 45 * amount + 25 * r.coverage + 15 * (1 - std::min(1.0, 2 * r.repetition)) + 15 * contrast;
    // A card without enough features cannot be found however good the rest looks.
    if (r.features < 100) score = std::min(score, 100.0 * r.features / 400.0);
    // Nor one whose features mostly repeat: each matches in several places, and the pose is a guess.
    if (r.repetition > 0.25) score = std::min(score, 100.0 * (1.0 - r.repetition));
    // Nor one with a large plain part: it is lost as soon as its textured part leaves the view.
    score = std::min(score, 40 + 60 * r.coverage);
    r.score = std::clamp(int(std::lround(score)), 0, 100);
    if (r.features < 100)
        r.warnings.push_back(
            fmt::format("too few features ({}; at least 100 are needed to be found reliably)", r.features));
    if (r.features >= 20 && r.repetition > 0.25)
        r.warnings.push_back(fmt::format(
            "too repetitive ({:.0f}% of its features repeat elsewhere on the card)", 100 * r.repetition));
    if (r.contrast < 25)
        r.warnings.push_back(
            fmt::format("low contrast (grey-level spread {:.0f}; 25 or more is better)", r.contrast));
    if (r.features >= 100 && r.coverage < 0.6)
        r.warnings.push_back(fmt::format(
            "features on only {:.0f}% of the card; plain areas cannot be tracked", 100 * r.coverage));
    return r;
}

std::vector<CardRating> RateDataSet(const std::vector<std::string>& names, const std::vector<cv::Mat>& images,
                                    const std::vector<CardFeatures>& features) {
    std::vector<CardRating> ratings;
    std::vector<TargetLook> looks;
    for (std::size_t i = 0; i < images.size() && i < features.size(); ++i) {
        ratings.push_back(RateCard(images[i], features[i]));
        looks.push_back(MakeLook(CardWorkingImage(images[i])));
    }
    // Two cards of which this much is the same cannot be told apart in a camera image.
    constexpr double kTooAlike = 0.7;
    std::vector<TargetLook*> all;
    for (auto& l : looks) all.push_back(&l);
    MarkSharedCells(all);
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        auto& r = ratings[i];
        r.shared = SharedShare(looks[i]);
        for (std::size_t j = 0; j < ratings.size(); ++j) {
            if (i == j) continue;
            double same = SameShare(looks[i], looks[j]);
            if (same >= kTooAlike)
                r.warnings.push_back(
                    fmt::format("too alike to tell apart from '{}' ({:.0f}% of it is the same)",
                                j < names.size() ? names[j] : std::to_string(j), 100 * same));
        }
        // Only what is the card's own tells it apart: the shared part does not count.
        r.score = std::clamp(int(std::lround(r.score * (1 - r.shared))), 0, 100);
        if (r.shared >= 0.5 && r.shared < kTooAlike)
            r.warnings.push_back(fmt::format(
                "{:.0f}% of it is the same on other cards of the dataset; only the rest tells it apart",
                100 * r.shared));
    }
    return ratings;
}

}  // namespace platform::vision
