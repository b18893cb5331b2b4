/*
 * Follows points from one grey image to another by matching the small window around each.
 * BuildFlowPyramid makes the half-size levels, and TrackPoints goes from the coarsest level both
 * pyramids have down to the full image, refining one displacement per point. Each level takes its
 * gradients from the first image once, then repeatedly samples the second with Weights until the
 * step is small. Points are independent of each other, and a lost one is only flagged in `ok`.
 */
#include "platform/tracking/vision/LucasKanade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

// The window loops of point tracking are most of a tracked frame's time: vectorised.
#pragma GCC optimize("O3")

namespace platform::vision {
namespace {

// Bilinear sampling around one point: every pixel of a window shares its fractional offset, so the
// weights are worked out once. The caller keeps the window at least one pixel inside the image.
struct Weights {
    // The four weights add up to 1. At (10.25, 20.5) the fractions are 0.25 and 0.5, giving 0.375,
    // 0.125, 0.375 and 0.125 around pixel (10, 20).
    Weights(float x, float y) : ix(int(std::floor(x))), iy(int(std::floor(y))) {
        float fx = x - ix, fy = y - iy;
        w00 = (1 - fx) * (1 - fy), w01 = fx * (1 - fy), w10 = (1 - fx) * fy, w11 = fx * fy;
    }
    // A row of `n` samples starting at (dx, dy).
    void Row(const cv::Mat& m, int dx, int dy, int n, float* out) const {
        // Reads n + 1 pixels from each of two rows, which is why the window must keep clear of the
        // right and bottom edges.
        const std::uint8_t* r0 = m.ptr<std::uint8_t>(iy + dy) + ix + dx;
        const std::uint8_t* r1 = r0 + m.step[0];
        for (int i = 0; i < n; ++i) out[i] = r0[i] * w00 + r0[i + 1] * w01 + r1[i] * w10 + r1[i + 1] * w11;
    }
    int ix, iy;
    float w00, w01, w10, w11;
};

// With half = 7, x must be at least 9 and less than cols - 10. A NaN coordinate fails the
// comparisons and counts as outside.
inline bool Inside(const cv::Mat& m, float x, float y, int half) {
    return x >= half + 2 && y >= half + 2 && x < m.cols - half - 3 && y < m.rows - half - 3;
}

}  // namespace

FlowPyramid BuildFlowPyramid(const cv::Mat& grey, int levels) {
    FlowPyramid p;
    BuildFlowPyramid(grey, levels, p);
    return p;
}

void BuildFlowPyramid(const cv::Mat& grey, int levels, FlowPyramid& p) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        // An empty pyramid makes TrackPoints mark every point as lost.
        p = {};
        return;
    }
    int n = 1;
    // Halving stops before a side would drop below 32: 100 x 80 gets a 50 x 40 level but no third
    // one. Level 0 is made whatever `levels` says.
    for (cv::Size s = grey.size(); n < levels && s.width / 2 >= 32 && s.height / 2 >= 32; ++n) s = s / 2;
    p.images.resize(n);
    grey.copyTo(p.images[0]);
    for (int l = 1; l < n; ++l) cv::pyrDown(p.images[l - 1], p.images[l]);
}

void TrackPoints(const FlowPyramid& prev, const FlowPyramid& next, const std::vector<cv::Point2f>& from,
                 std::vector<cv::Point2f>& to, std::vector<unsigned char>& ok, int window) {
    const std::size_t n = from.size();
    if (to.size() != n) to = from;
    ok.assign(n, 1);
    int levels = int(std::min(prev.images.size(), next.images.size()));
    if (levels == 0) {
        ok.assign(n, 0);
        return;
    }
    const int half = window / 2, side = 2 * half + 1, wide = side + 2;
    const int area = side * side;
    std::vector<float> patch(wide * wide), ti(area), tx(area), ty(area), row(side);
    for (std::size_t i = 0; i < n; ++i) {
        // The guess is scaled to the coarsest level: with 4 levels, 16 pixels become 2.
        cv::Point2f d = (to[i] - from[i]) * (1.f / float(1 << (levels - 1)));
        for (int l = levels - 1; l >= 0 && ok[i]; --l) {
            const float s = 1.f / float(1 << l);
            const cv::Mat& I = prev.images[l];
            const cv::Mat& J = next.images[l];
            float px = from[i].x * s, py = from[i].y * s;
            if (!Inside(I, px, py, half + 1)) {
                // Too near the edge at this level: carry the guess down and try the finer level.
                if (l > 0)
                    d *= 2.f;
                else
                    ok[i] = 0;
                continue;
            }
            // The window with a one-pixel margin, for central-difference gradients.
            const Weights wp(px, py);
            for (int y = 0; y < wide; ++y) wp.Row(I, -half - 1, y - half - 1, wide, &patch[y * wide]);
            double gxx = 0, gxy = 0, gyy = 0;
            for (int y = 0, k = 0; y < side; ++y)
                for (int x = 0; x < side; ++x, ++k) {
                    const float* c = &patch[(y + 1) * wide + x + 1];
                    ti[k] = c[0];
                    tx[k] = 0.5f * (c[1] - c[-1]);
                    ty[k] = 0.5f * (c[wide] - c[-wide]);
                    gxx += tx[k] * tx[k], gxy += tx[k] * ty[k], gyy += ty[k] * ty[k];
                }
            double det = gxx * gyy - gxy * gxy;
            // The smaller eigenvalue of the gradient matrix, averaged over the window. It is near
            // zero on flat areas and along straight edges: with gxy = gyy = 0 it is exactly 0, as
            // movement along the edge cannot be seen.
            double minEig = (gxx + gyy - std::sqrt((gxx - gyy) * (gxx - gyy) + 4 * gxy * gxy)) / (2 * area);
            if (det < 1e-6 || minEig < 0.5) {
                ok[i] = 0;
                break;
            }
            // The gradients and `det` stay fixed through these steps, so only the second image is
            // sampled again.
            for (int it = 0; it < 10; ++it) {
                float qx = px + d.x, qy = py + d.y;
                if (!Inside(J, qx, qy, half)) {
                    ok[i] = 0;
                    break;
                }
                float bx = 0, by = 0;
                const Weights wq(qx, qy);
                for (int y = 0, k = 0; y < side; ++y) {
                    wq.Row(J, -half, y - half, side, row.data());
                    for (int x = 0; x < side; ++x, ++k) {
                        float diff = ti[k] - row[x];
                        bx += diff * tx[k], by += diff * ty[k];
                    }
                }
                // Solves the 2 x 2 system for the step by Cramer's rule; the test on `det` above
                // keeps the division from blowing up.
                float dx = float((gyy * bx - gxy * by) / det), dy = float((gxx * by - gxy * bx) / det);
                d += cv::Point2f(dx, dy);
                if (dx * dx + dy * dy < 0.03f * 0.03f) break;
            }
            // One pixel here is two on the next finer level.
            if (l > 0) d *= 2.f;
        }
        // A lost point keeps its starting guess in `to`, so callers must look at `ok` first.
        if (ok[i]) to[i] = from[i] + d;
    }
}

}  // namespace platform::vision
