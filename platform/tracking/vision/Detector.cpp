#include "platform/tracking/vision/Detector.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/vision/ViewGenerator.h"

namespace platform::vision {
namespace {

// Query keypoints bucketed by position, for matching guided by a homography.
class KeypointGrid {
  public:
    KeypointGrid(const std::vector<cv::KeyPoint>& kps, cv::Size size, int cell) : cell_(cell) {
        cols_ = std::max(1, (size.width + cell - 1) / cell);
        rows_ = std::max(1, (size.height + cell - 1) / cell);
        start_.assign(cols_ * rows_ + 1, 0);
        std::vector<int> cellOf(kps.size());
        for (std::size_t i = 0; i < kps.size(); ++i) {
            cellOf[i] = CellOf(kps[i].pt);
            ++start_[cellOf[i] + 1];
        }
        for (int c = 0; c < cols_ * rows_; ++c) start_[c + 1] += start_[c];
        ids_.resize(kps.size());
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < kps.size(); ++i) ids_[fill[cellOf[i]]++] = int(i);
    }
    template <typename F>
    void Near(cv::Point2f p, float radius, F&& f) const {
        int x0 = std::max(0, int((p.x - radius) / cell_)),
            x1 = std::min(cols_ - 1, int((p.x + radius) / cell_));
        int y0 = std::max(0, int((p.y - radius) / cell_)),
            y1 = std::min(rows_ - 1, int((p.y + radius) / cell_));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int i = start_[y * cols_ + x]; i < start_[y * cols_ + x + 1]; ++i) f(ids_[i]);
    }

  private:
    int CellOf(cv::Point2f p) const {
        int x = std::clamp(int(p.x) / cell_, 0, cols_ - 1), y = std::clamp(int(p.y) / cell_, 0, rows_ - 1);
        return y * cols_ + x;
    }
    int cell_, cols_, rows_;
    std::vector<int> start_, ids_;
};

constexpr int kTurnBins = 12;
// The bin of the turn from a card keypoint's orientation to a frame keypoint's, degrees.
int TurnBin(float frameAngle, float cardAngle) {
    float turn = std::fmod(frameAngle - cardAngle + 720.f, 360.f);
    return std::clamp(int(turn * kTurnBins / 360.f), 0, kTurnBins - 1);
}

double Cross(cv::Point2f a, cv::Point2f b, cv::Point2f c) {
    return double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
}

}  // namespace

std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& h, cv::Size working) {
    auto c = ImageCorners(working);
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i) {
        cv::Vec3d p = h * cv::Vec3d(c[i].x, c[i].y, 1);
        out[i] = std::abs(p[2]) > 1e-12 ? cv::Point2f(float(p[0] / p[2]), float(p[1] / p[2]))
                                        : cv::Point2f(std::nanf(""), std::nanf(""));
    }
    return out;
}

bool PlausibleQuad(const std::array<cv::Point2f, 4>& q, cv::Size frame) {
    for (auto& c : q)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    // Clockwise in image axes (y down), as the card's own corners are: a mirrored or twisted quad is
    // not a card.
    for (int i = 0; i < 4; ++i)
        if (Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0) return false;
    double area = QuadArea(q), frameArea = double(frame.width) * frame.height;
    if (area < 0.002 * frameArea || area > 25 * frameArea) return false;
    double shortest = 1e30, longest = 0;
    for (int i = 0; i < 4; ++i) {
        double l = cv::norm(q[i] - q[(i + 1) % 4]);
        shortest = std::min(shortest, l), longest = std::max(longest, l);
    }
    // Opposite sides shorter than a tenth of the longest mean a view beyond any tilt we can match.
    return shortest > 0.1 * longest && shortest > 8;
}

void Detector::SetTargets(std::vector<std::shared_ptr<const CardFeatures>> targets,
                          std::vector<std::vector<char>> shared) {
    targets_ = std::move(targets);
    shared_ = std::move(shared);
    shared_.resize(targets_.size());
    own_.assign(targets_.size(), 0);
    std::vector<cv::Mat> descriptors;
    descriptors.reserve(targets_.size());
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        if (!targets_[t]) {
            descriptors.emplace_back();
            continue;
        }
        const cv::Mat& all = targets_[t]->features.descriptors;
        auto& mask = shared_[t];
        if (mask.size() != std::size_t(all.rows)) mask.assign(all.rows, 0);
        own_[t] = int(std::count(mask.begin(), mask.end(), 0));
        descriptors.push_back(all);
    }
    index_.Build(descriptors);
}

namespace {

bool Overlapping(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    std::vector<cv::Point2f> p(a.begin(), a.end()), q(b.begin(), b.end()), both;
    double inter = std::max(0.f, cv::intersectConvexConvex(p, q, both));
    return inter > 0.3 * std::min(QuadArea(a), QuadArea(b));
}

}  // namespace

std::vector<Detection> Detector::Detect(const Features& frame, cv::Size frameSize,
                                        const std::vector<char>& skip, int maxResults) const {
    std::vector<Detection> found;
    if (targets_.empty() || frame.keypoints.empty() || maxResults <= 0) return found;
    std::vector<IndexMatch> matches;
    matches.reserve(frame.keypoints.size());
    // More targets, more look-alikes: let each feature name a second (third) target.
    int neighbours = targets_.size() >= 500 ? 3 : targets_.size() >= 50 ? 2 : 1;
    index_.Query(frame.descriptors, options.maxDistance, skip, matches, neighbours);
    // Votes per target; the matches grouped by target for verification.
    // A feature the card shares with others of its dataset votes for each of them, so it says little:
    // it counts half of one of the card's own.
    std::vector<int> votes(targets_.size(), 0);
    for (auto& m : matches) votes[m.target] += shared_[m.target][m.feature] ? 2 : 4;
    std::vector<int> order;
    for (std::size_t t = 0; t < votes.size(); ++t)
        if (votes[t] >= 4 * options.minVotes) order.push_back(int(t));
    std::sort(order.begin(), order.end(), [&](int a, int b) { return votes[a] > votes[b]; });
    // The matches grouped by target, for the shortlist.
    const int shortlist = std::min<int>(int(order.size()), options.candidates * 4);
    std::vector<int> slot(targets_.size(), -1);
    for (int i = 0; i < shortlist; ++i) slot[order[i]] = i;
    std::vector<std::vector<IndexMatch>> byTarget(shortlist);
    for (auto& m : matches)
        if (slot[m.target] >= 0) byTarget[slot[m.target]].push_back(m);
    // A card turns as a whole: of the votes for a target, those that agree on how much their keypoints
    // turned say far more than the count alone, which features of busy backgrounds and of other cards
    // also reach. The shortlist is ranked by its votes of the most popular turn.
    std::vector<int> agreeing(shortlist, 0);
    for (int i = 0; i < shortlist; ++i) {
        int t = order[i];
        const auto& ref = targets_[t]->features.keypoints;
        int hist[kTurnBins] = {};
        for (auto& m : byTarget[i])
            hist[TurnBin(frame.keypoints[m.query].angle, ref[m.feature].angle)] +=
                shared_[t][m.feature] ? 1 : 2;
        for (int b = 0; b < kTurnBins; ++b)
            agreeing[i] = std::max(
                agreeing[i], hist[b] + hist[(b + 1) % kTurnBins] + hist[(b + kTurnBins - 1) % kTurnBins]);
    }
    std::vector<int> ranked(shortlist);
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return agreeing[a] > agreeing[b]; });
    if (int(ranked.size()) > options.candidates) ranked.resize(options.candidates);
    for (int i : ranked) {
        int t = order[i];
        Detection d;
        if (Verify(t, frame, frameSize, byTarget[i], d)) found.push_back(d);
    }
    // One place shows one card: of two finds that overlap, the one with more own inliers stays, and
    // only when it wins clearly.
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.ownInliers > b.ownInliers; });
    std::vector<char> drop(found.size(), 0);
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            if (found[i].target == found[j].target) continue;
            cv::Size wi(targets_[found[i].target]->width, targets_[found[i].target]->height),
                wj(targets_[found[j].target]->width, targets_[found[j].target]->height);
            if (!Overlapping(ProjectCorners(found[i].homography, wi),
                             ProjectCorners(found[j].homography, wj)))
                continue;
            drop[j] = 1;
            if (found[i].ownInliers < options.ownMargin * found[j].ownInliers) drop[i] = 1;
        }
    for (std::size_t i = found.size(); i-- > 0;)
        if (drop[i]) found.erase(found.begin() + long(i));
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.inliers > b.inliers; });
    if (int(found.size()) > maxResults) found.resize(maxResults);
    return found;
}

bool Detector::Verify(int target, const Features& frame, cv::Size frameSize,
                      const std::vector<IndexMatch>& matches, Detection& out) const {
    const CardFeatures& card = *targets_[target];
    const auto& ref = card.features.keypoints;
    // A card turns as a whole: true matches agree on how much their keypoints turned. Keeping the matches
    // of the most popular turn (and its neighbours) leaves RANSAC mostly inliers, so it ends early.
    int hist[kTurnBins] = {};
    auto binOf = [&](const IndexMatch& m) {
        return TurnBin(frame.keypoints[m.query].angle, ref[m.feature].angle);
    };
    for (auto& m : matches) ++hist[binOf(m)];
    int top = int(std::max_element(hist, hist + kTurnBins) - hist);
    std::vector<cv::Point2f> src, dst;
    for (auto& m : matches) {
        int b = binOf(m),
            off = std::min((b - top + kTurnBins) % kTurnBins, (top - b + kTurnBins) % kTurnBins);
        if (off > 1) continue;
        src.push_back(ref[m.feature].pt);
        dst.push_back(frame.keypoints[m.query].pt);
    }
    if (int(src.size()) < options.minVotes) return false;
    cv::Mat mask;
    cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, options.ransacPixels, mask, 300, 0.99);
    if (h.empty() || cv::countNonZero(mask) < 8) return false;
    cv::Matx33d H(h);
    cv::Size working(card.width, card.height);
    if (!PlausibleQuad(ProjectCorners(H, working), frameSize)) return false;

    // Guided matching: every reference keypoint looks for its best descriptor match among the frame's
    // keypoints near where the homography puts it, at a compatible scale.
    KeypointGrid grid(frame.keypoints, frameSize, 16);
    const float radius = 8;
    std::vector<int> bestFor(frame.keypoints.size(), -1), bestDist(frame.keypoints.size(), 1 << 20);
    for (std::size_t r = 0; r < ref.size(); ++r) {
        cv::Vec3d p = H * cv::Vec3d(ref[r].pt.x, ref[r].pt.y, 1);
        if (p[2] <= 1e-9) continue;
        cv::Point2f at(float(p[0] / p[2]), float(p[1] / p[2]));
        if (at.x < -radius || at.y < -radius || at.x > frameSize.width + radius ||
            at.y > frameSize.height + radius)
            continue;
        int best = options.maxDistance + 1, bestQ = -1;
        const std::uint8_t* rd = card.features.descriptors.ptr(int(r));
        grid.Near(at, radius, [&](int q) {
            cv::Point2f d = frame.keypoints[q].pt - at;
            if (d.x * d.x + d.y * d.y > radius * radius) return;
            int dist = Hamming256(rd, frame.descriptors.ptr(q));
            if (dist < best) best = dist, bestQ = q;
        });
        if (bestQ >= 0 && best < bestDist[bestQ]) bestDist[bestQ] = best, bestFor[bestQ] = int(r);
    }
    src.clear();
    dst.clear();
    for (std::size_t q = 0; q < bestFor.size(); ++q) {
        if (bestFor[q] < 0) continue;
        src.push_back(ref[bestFor[q]].pt);
        dst.push_back(frame.keypoints[q].pt);
    }
    if (int(src.size()) < options.minInliers) return false;
    h = cv::findHomography(src, dst, cv::RANSAC, 3.0, mask, 300, 0.99);
    if (h.empty()) return false;
    int inliers = cv::countNonZero(mask);
    if (inliers < options.minInliers) return false;
    H = cv::Matx33d(h);
    if (!PlausibleQuad(ProjectCorners(H, working), frameSize)) return false;
    int own = 0;
    for (std::size_t i = 0, k = 0; i < bestFor.size(); ++i) {
        if (bestFor[i] < 0) continue;
        if (mask.at<unsigned char>(int(k++)) && !shared_[target][bestFor[i]]) ++own;
    }
    if (own < std::min(options.minOwnInliers, own_[target] / 4)) return false;
    out.ownInliers = own;
    out.target = target;
    out.homography = H;
    out.inliers = inliers;
    out.matches = int(src.size());
    return true;
}

}  // namespace platform::vision
