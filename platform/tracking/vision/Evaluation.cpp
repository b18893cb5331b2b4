#include "platform/tracking/vision/Evaluation.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/tracking/vision/ViewGenerator.h"

namespace platform::vision {
namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

EvalSummary Evaluate(const std::vector<cv::Mat>& cards, const CardFinder& finder, int frames,
                     std::uint64_t seed) {
    EvalSummary s;
    ViewGenerator generator(seed);
    std::vector<double> ms, errors;
    for (int i = 0; i < frames; ++i) {
        GeneratedView v = generator.Next(cards);
        auto start = std::chrono::steady_clock::now();
        auto found = finder(v.frame);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++s.frames;
        if (v.card < 0) {
            ++s.emptyFrames;
            if (!found.empty()) ++s.falseFrames;
            continue;
        }
        ++s.cardViews;
        auto right = std::find_if(found.begin(), found.end(), [&](auto& f) { return f.card == v.card; });
        if (std::any_of(found.begin(), found.end(), [&](auto& f) { return f.card != v.card; })) ++s.wrong;
        bool eligible = v.visibleArea >= kRecallMinArea && v.tiltDegrees <= kRecallMaxTilt;
        if (eligible) ++s.eligible;
        if (right == found.end()) continue;
        ++s.foundAny;
        if (eligible) ++s.found;
        double e = 0;
        for (int k = 0; k < 4; ++k) e += cv::norm(right->corners[k] - v.corners[k]) / 4;
        errors.push_back(e);
    }
    s.recall = s.eligible ? double(s.found) / s.eligible : 0;
    s.recallAll = s.cardViews ? double(s.foundAny) / s.cardViews : 0;
    s.falseRate = s.emptyFrames ? double(s.falseFrames) / s.emptyFrames : 0;
    s.medianCornerError = Median(errors);
    s.medianMs = Median(ms);
    s.meanMs = ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    return s;
}

}  // namespace platform::vision
