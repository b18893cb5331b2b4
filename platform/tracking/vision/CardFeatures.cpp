#include "platform/tracking/vision/CardFeatures.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform::vision {
namespace {

constexpr std::uint32_t kFeaturesFormat = 1;
constexpr std::uint32_t kMaxStoredFeatures = 20000;
constexpr std::size_t kDescriptorBytes = 32;
constexpr std::size_t kKeypointBytes = 4 * 5 + kDescriptorBytes;  // x y size angle response, octave in size

void Put32(std::vector<std::byte>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte((v >> (8 * i)) & 0xFF));
}
void PutF(std::vector<std::byte>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}
std::uint32_t Get32(const std::byte* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(p[i])) << (8 * i);
    return v;
}
float GetF(const std::byte* p) {
    std::uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

cv::Ptr<cv::ORB> MakeOrb(const FeatureOptions& o, int features) {
    // The edge threshold matches the descriptor's patch so that every detected keypoint gets a descriptor.
    return cv::ORB::create(features, o.scaleFactor, o.levels, 31, 0, 2, cv::ORB::FAST_SCORE, 31,
                           o.fastThreshold);
}

constexpr int kEdge = 31;        // ORB's edge threshold and patch size
constexpr int kAnglePatch = 15;  // radius of the patch a keypoint's orientation is measured on

// The direction from the keypoint to the intensity centroid of the disc around it, degrees [0, 360).
float IntensityAngle(const cv::Mat& img, cv::Point2f pt) {
    static const std::array<int, kAnglePatch + 1> extent = [] {
        std::array<int, kAnglePatch + 1> e{};
        for (int v = 0; v <= kAnglePatch; ++v)
            e[v] = int(std::floor(std::sqrt(double(kAnglePatch * kAnglePatch - v * v)) + 0.5));
        return e;
    }();
    int cx = int(std::lround(pt.x)), cy = int(std::lround(pt.y));
    long m01 = 0, m10 = 0;
    const std::uint8_t* centre = img.ptr<std::uint8_t>(cy) + cx;
    for (int u = -kAnglePatch; u <= kAnglePatch; ++u) m10 += u * centre[u];
    for (int v = 1; v <= kAnglePatch; ++v) {
        const std::uint8_t* below = centre + v * img.step[0];
        const std::uint8_t* above = centre - v * img.step[0];
        long sum = 0;
        for (int u = -extent[v]; u <= extent[v]; ++u) {
            int b = below[u], a = above[u];
            sum += b - a;
            m10 += u * (a + b);
        }
        m01 += v * sum;
    }
    return cv::fastAtan2(float(m01), float(m10));
}

// Keeps the strongest keypoints of each cell first, then the strongest of the rest, up to `max`; of the
// rest, only those of at least `strong` response (FAST's score: the threshold they pass).
void Spread(std::vector<cv::KeyPoint>& kps, cv::Size size, int cellSize, int max, float strong) {
    if (int(kps.size()) <= max) return;
    cellSize = std::max(cellSize, 8);
    int cols = (size.width + cellSize - 1) / cellSize, rows = (size.height + cellSize - 1) / cellSize;
    int cells = std::max(cols * rows, 1);
    int cap = std::max(1, max / cells);
    std::vector<int> order(kps.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return kps[a].response > kps[b].response; });
    std::vector<int> used(cells, 0);
    std::vector<char> taken(kps.size(), 0);
    std::vector<cv::KeyPoint> out;
    out.reserve(max);
    for (int i : order) {
        int cx = std::clamp(int(kps[i].pt.x) / cellSize, 0, cols - 1);
        int cy = std::clamp(int(kps[i].pt.y) / cellSize, 0, rows - 1);
        int& u = used[cy * cols + cx];
        if (u < cap) {
            ++u;
            taken[i] = 1;
            out.push_back(kps[i]);
            if (int(out.size()) == max) break;
        }
    }
    for (int i : order) {
        if (int(out.size()) >= max) break;
        if (!taken[i] && kps[i].response >= strong) out.push_back(kps[i]);
    }
    kps = std::move(out);
}

}  // namespace

FeatureOptions FrameFeatureOptions() {
    // A frame is matched against cards whose features were found with a lower threshold: only the
    // frame's stronger corners are worth their time (measured with `quorrel dataset eval`).
    FeatureOptions o;
    o.fastThreshold = 25;
    o.lowFastThreshold = 10;
    o.levels = 5;
    return o;
}

FeatureOptions CardFeatureOptions() {
    FeatureOptions o;
    o.maxFeatures = 500;
    o.levels = 6;
    o.fastThreshold = 12;
    o.lowFastThreshold = 6;
    o.cellSize = 32;
    // A card far away is matched by its smallest levels alone: they need features of their own.
    o.levelShare = 1;
    return o;
}

Features ExtractFeatures(const cv::Mat& grey, const FeatureOptions& options, const cv::Mat& mask) {
    Features f;
    if (grey.empty() || grey.type() != CV_8UC1) return f;
    if (!mask.empty() && (mask.size() != grey.size() || mask.type() != CV_8UC1)) return f;
    // FAST on our own pyramid (the same level sizes ORB uses), spread per level, oriented by intensity
    // centroid; ORB then only computes the descriptors. Cheaper than ORB's own detector, which ranks far
    // more corners than it keeps.
    const int levels = std::max(1, options.levels);
    std::vector<double> share(levels);
    double total = 0;
    for (int l = 0; l < levels; ++l)
        total += share[l] = std::pow(options.scaleFactor, -double(options.levelShare) * l);
    cv::Mat level = grey;
    for (int l = 0; l < levels; ++l) {
        double scale = std::pow(options.scaleFactor, l);
        if (l > 0) {
            cv::Size size(int(std::lround(grey.cols / scale)), int(std::lround(grey.rows / scale)));
            if (size.width < 2 * kEdge || size.height < 2 * kEdge) break;
            cv::Mat next;
            cv::resize(level, next, size, 0, 0, cv::INTER_LINEAR);
            level = next;
        }
        cv::Mat levelMask;
        if (!mask.empty()) cv::resize(mask, levelMask, level.size(), 0, 0, cv::INTER_NEAREST);
        // ORB drops keypoints this close to the edge of the full frame; never spend the budget on them.
        int border = std::max(kAnglePatch + 1, int(std::ceil(kEdge / scale)));
        int budget = std::max(1, int(std::lround(options.maxFeatures * share[l] / total)));
        auto corners = [&](int threshold) {
            std::vector<cv::KeyPoint> found;
            cv::FAST(level, found, threshold, true);
            cv::KeyPointsFilter::runByImageBorder(found, level.size(), border);
            if (!levelMask.empty()) cv::KeyPointsFilter::runByPixelsMask(found, levelMask);
            return found;
        };
        // Weaker corners (down to lowFastThreshold) only fill cells that have too few strong ones.
        const bool low = options.lowFastThreshold > 0 && options.lowFastThreshold < options.fastThreshold;
        std::vector<cv::KeyPoint> kps = corners(low ? options.lowFastThreshold : options.fastThreshold);
        Spread(kps, level.size(), options.cellSize, budget, float(options.fastThreshold));
        for (auto& k : kps) {
            k.angle = IntensityAngle(level, k.pt);
            k.pt *= float(scale);
            k.octave = l;
            k.size = 31.f * float(scale);
            f.keypoints.push_back(k);
        }
    }
    if (f.keypoints.empty()) return f;
    auto orb = MakeOrb(options, options.maxFeatures);
    orb->compute(grey, f.keypoints, f.descriptors);
    if (f.descriptors.rows != int(f.keypoints.size())) {
        f.keypoints.clear();
        f.descriptors.release();
    }
    return f;
}

cv::Mat ToGrey(const cv::Mat& frame) {
    if (frame.empty() || frame.depth() != CV_8U) return {};
    cv::Mat grey;
    switch (frame.channels()) {
        case 1:
            return frame;
        case 3:
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            return grey;
        case 4:
            cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
            return grey;
        default:
            return {};
    }
}

cv::Mat CardWorkingImage(const cv::Mat& image) {
    cv::Mat grey = ToGrey(image);
    if (grey.empty()) return {};
    double s = double(kCardWorkingSize) / std::max(grey.cols, grey.rows);
    cv::Size size(std::max(1, int(std::lround(grey.cols * s))), std::max(1, int(std::lround(grey.rows * s))));
    if (size == grey.size()) return grey.clone();
    cv::Mat out;
    cv::resize(grey, out, size, 0, 0, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

CardFeatures ComputeCardFeatures(const cv::Mat& image, const cv::Mat& ownMask) {
    CardFeatures c;
    cv::Mat work = CardWorkingImage(image);
    if (work.empty()) return c;
    c.width = work.cols;
    c.height = work.rows;
    c.imageWidth = image.cols;
    c.imageHeight = image.rows;
    const FeatureOptions o = CardFeatureOptions();
    if (ownMask.empty() || ownMask.size() != work.size() || cv::countNonZero(ownMask) == 0) {
        c.features = ExtractFeatures(work, o);
        return c;
    }
    // Most of the budget for the card's own parts (more of it the more of the card is its own), the rest
    // for what it shares: those features still place the card once its own have named it.
    double ownArea = double(cv::countNonZero(ownMask)) / double(work.total());
    FeatureOptions own = o, shared = o;
    own.maxFeatures = int(std::lround(o.maxFeatures * std::clamp(0.5 + ownArea, 0.6, 0.85)));
    shared.maxFeatures = o.maxFeatures - own.maxFeatures;
    Features a = ExtractFeatures(work, own, ownMask);
    Features b = shared.maxFeatures > 0 ? ExtractFeatures(work, shared, ~ownMask) : Features{};
    c.features = std::move(a);
    if (!b.keypoints.empty()) {
        c.features.keypoints.insert(c.features.keypoints.end(), b.keypoints.begin(), b.keypoints.end());
        if (c.features.descriptors.empty())
            c.features.descriptors = b.descriptors;
        else
            cv::vconcat(c.features.descriptors, b.descriptors, c.features.descriptors);
    }
    return c;
}

double OwnShare(const CardFeatures& card, const cv::Mat& ownMask) {
    const auto& kps = card.features.keypoints;
    if (kps.empty() || ownMask.empty() || ownMask.cols != card.width || ownMask.rows != card.height) return 1;
    int own = 0;
    for (auto& k : kps) {
        int x = std::clamp(int(k.pt.x), 0, ownMask.cols - 1),
            y = std::clamp(int(k.pt.y), 0, ownMask.rows - 1);
        own += ownMask.at<std::uint8_t>(y, x) ? 1 : 0;
    }
    return double(own) / double(kps.size());
}

std::vector<std::byte> CardFeatures::Serialize() const {
    std::vector<std::byte> out;
    auto& kps = features.keypoints;
    out.reserve(24 + kps.size() * kKeypointBytes);
    Put32(out, kFeaturesFormat);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));
    Put32(out, std::uint32_t(imageWidth));
    Put32(out, std::uint32_t(imageHeight));
    Put32(out, std::uint32_t(kps.size()));
    for (std::size_t i = 0; i < kps.size(); ++i) {
        PutF(out, kps[i].pt.x);
        PutF(out, kps[i].pt.y);
        PutF(out, kps[i].size);
        PutF(out, kps[i].angle);
        Put32(out, std::uint32_t(kps[i].octave));
        auto* row = features.descriptors.ptr<std::uint8_t>(int(i));
        for (std::size_t b = 0; b < kDescriptorBytes; ++b) out.push_back(std::byte(row[b]));
    }
    return out;
}

std::optional<CardFeatures> CardFeatures::Deserialize(std::span<const std::byte> bytes, std::string& error) {
    if (bytes.size() < 24) {
        error = fmt::format("the features section is cut short ({} bytes)", bytes.size());
        return std::nullopt;
    }
    const std::byte* p = bytes.data();
    std::uint32_t format = Get32(p), w = Get32(p + 4), h = Get32(p + 8), iw = Get32(p + 12),
                  ih = Get32(p + 16), n = Get32(p + 20);
    if (format != kFeaturesFormat) {
        error = fmt::format("features format {} is not one this app reads", format);
        return std::nullopt;
    }
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16 || iw == 0 || ih == 0 || iw > 1u << 30 ||
        ih > 1u << 30) {
        error = "the features section gives an impossible image size";
        return std::nullopt;
    }
    if (n > kMaxStoredFeatures || bytes.size() != 24 + std::size_t(n) * kKeypointBytes) {
        error = fmt::format("the features section announces {} features but holds {} bytes", n, bytes.size());
        return std::nullopt;
    }
    CardFeatures c;
    c.width = int(w);
    c.height = int(h);
    c.imageWidth = int(iw);
    c.imageHeight = int(ih);
    c.features.keypoints.resize(n);
    c.features.descriptors.create(int(n), int(kDescriptorBytes), CV_8UC1);
    p += 24;
    for (std::uint32_t i = 0; i < n; ++i, p += kKeypointBytes) {
        cv::KeyPoint& k = c.features.keypoints[i];
        k.pt = {GetF(p), GetF(p + 4)};
        k.size = GetF(p + 8);
        k.angle = GetF(p + 12);
        k.octave = int(Get32(p + 16));
        if (!std::isfinite(k.pt.x) || !std::isfinite(k.pt.y) || k.pt.x < -1 || k.pt.y < -1 ||
            k.pt.x > float(w) || k.pt.y > float(h) || !std::isfinite(k.size) || !std::isfinite(k.angle) ||
            k.octave < 0 || k.octave > 32) {
            error = fmt::format("feature {} of the features section is outside its image", i + 1);
            return std::nullopt;
        }
        std::memcpy(c.features.descriptors.ptr<std::uint8_t>(int(i)), p + 20, kDescriptorBytes);
    }
    if (n == 0) c.features.descriptors.release();
    return c;
}

}  // namespace platform::vision
