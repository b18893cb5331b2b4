#include "platform/tracking/vision/CardRating.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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
        bool cells[16] = {};
        for (auto& k : kps) {
            int cx = std::clamp(int(k.pt.x * 4 / card.width), 0, 3),
                cy = std::clamp(int(k.pt.y * 4 / card.height), 0, 3);
            cells[cy * 4 + cx] = true;
        }
        r.coverage = std::count(cells, cells + 16, true) / 16.0;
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
    if (r.features >= 100 && r.coverage < 0.5)
        r.warnings.push_back(fmt::format(
            "features on only {:.0f}% of the card; plain areas cannot be tracked", 100 * r.coverage));
    return r;
}

}  // namespace platform::vision
