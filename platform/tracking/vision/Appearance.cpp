/*
 * Reduces a card to a small, blurred picture cut into square cells, and judges from those cells
 * whether a frame shows the card. MakeLook builds the per-cell data, MarkSharedCells then compares
 * looks in pairs and sets their shared flags, and LookAgreement, the masks and the shares read
 * those flags. Marking therefore has to come before them, since a fresh look has no shared cells.
 * The per-cell vectors run row by row, so cell (cx, cy) sits at cy * cols + cx.
 */
#include "platform/tracking/vision/Appearance.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace platform::vision {
namespace {

constexpr double kSoften = 1.5;       // Gaussian sigma, look pixels: forgives blur and a small misfit
constexpr double kTextured = 7;       // grey-level spread of a cell worth comparing
constexpr double kAgree = 0.5;        // correlation of a cell that shows the card
constexpr double kSameDesign = 0.85;  // correlation of cells two cards share
// LookAgreement and HasOwnCells both use this limit, so a card that HasOwnCells refuses could not
// get anything but -1 from LookAgreement in any frame.
constexpr int kMinCells = 8;
constexpr int kSignature = 8;  // a cell's signature: its picture at 8 x 8

// The correlation of a cell of the frame with the same cell of the look, given as zero-mean and of unit
// norm: one pass over the frame's cell.
double Correlation(const cv::Mat& normalisedLook, const cv::Mat& frame) {
    double sum = 0, squares = 0, dot = 0;
    for (int y = 0; y < frame.rows; ++y) {
        const float* f = frame.ptr<float>(y);
        const float* t = normalisedLook.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x)
            sum += f[x], squares += double(f[x]) * f[x], dot += double(f[x]) * t[x];
    }
    // The sum of squared deviations from the mean, without a second pass: values 1 and 3 give 10 -
    // 16 / 2 = 2. The look's cell has zero mean, so the frame's mean drops out of dot by itself.
    double n = double(frame.total()), spread = squares - sum * sum / n;
    // A flat cell would divide by almost zero, so it counts as no correlation.
    return spread > 1e-3 ? dot / std::sqrt(spread) : 0;
}

cv::Point2f Apply(const cv::Matx33d& m, cv::Point2f p) {
    cv::Vec3d v = m * cv::Vec3d(p.x, p.y, 1);
    return cv::Point2f(float(v[0] / v[2]), float(v[1] / v[2]));
}

// Look pixels to working-image pixels (pixel centres at integers in both).
cv::Matx33d LookToWorking(double scale) {
    // Look pixel x goes to (x + 0.5) / scale - 0.5. At scale 0.25, look pixel 0 lands on 1.5, the
    // middle of the working pixels 0 to 3 that it stands for.
    return cv::Matx33d(1 / scale, 0, 0.5 / scale - 0.5, 0, 1 / scale, 0.5 / scale - 0.5, 0, 0, 1);
}

}  // namespace

TargetLook MakeLook(const cv::Mat& working) {
    TargetLook l;
    if (working.empty()) return l;
    // One scale serves both sides: a 640 x 400 card gets 0.2 and a look of 128 x 80, which is 8 x
    // 5 cells.
    l.scale = double(kLookSize) / std::max(working.cols, working.rows);
    cv::Mat small;
    // The lower limit of one cell keeps a very narrow card from ending up with no row or column of
    // cells.
    cv::resize(working, small,
               cv::Size(std::max(kLookCell, int(std::lround(working.cols * l.scale))),
                        std::max(kLookCell, int(std::lround(working.rows * l.scale)))),
               0, 0, cv::INTER_AREA);
    small.convertTo(l.image, CV_32F);
    cv::GaussianBlur(l.image, l.image, cv::Size(0, 0), kSoften);
    // Rounding down leaves a partial cell out: a look 90 pixels high has 5 rows, and its last 10
    // pixels belong to no cell.
    l.cols = l.image.cols / kLookCell;
    l.rows = l.image.rows / kLookCell;
    l.normalised = cv::Mat::zeros(l.image.size(), CV_32F);
    for (int cy = 0; cy < l.rows; ++cy)
        for (int cx = 0; cx < l.cols; ++cx) {
            cv::Mat cell = l.image(cv::Rect(cx * kLookCell, cy * kLookCell, kLookCell, kLookCell));
            cv::Scalar m, s;
            cv::meanStdDev(cell, m, s);
            // Measured after the blur, so detail too fine to survive it does not make a cell
            // textured.
            l.textured.push_back(s[0] >= kTextured);
            cv::Mat centred = cell - m[0];
            double norm = cv::norm(centred);
            if (norm > 1e-3) {
                // This is a view into normalised. Its size and type already match, so convertTo
                // writes in place instead of allocating, and a flat cell keeps its zeros.
                cv::Mat target = l.normalised(cv::Rect(cx * kLookCell, cy * kLookCell, kLookCell, kLookCell));
                centred.convertTo(target, CV_32F, 1 / norm);
            }
            cv::Mat sig;
            cv::resize(cell, sig, cv::Size(kSignature, kSignature), 0, 0, cv::INTER_AREA);
            sig -= cv::mean(sig)[0];
            double n = cv::norm(sig);
            std::vector<float> v(sig.begin<float>(), sig.end<float>());
            // A flat cell gets a zero signature, whose dot product with any other is 0 and so
            // never reaches kSameDesign.
            for (auto& x : v) x = n > 1e-3 ? float(x / n) : 0.f;
            l.signature.push_back(std::move(v));
        }
    l.shared.assign(l.textured.size(), 0);
    return l;
}

namespace {

// The signatures are zero-mean and of unit length, so their dot product is the correlation itself
// and differences of brightness or contrast drop out. Callers check SameSize first, which keeps c
// valid for both looks.
bool SameCell(const TargetLook& a, const TargetLook& b, std::size_t c) {
    if (!a.textured[c] || !b.textured[c]) return false;
    const float* x = a.signature[c].data();
    const float* y = b.signature[c].data();
    float dot = 0;
    for (int k = 0; k < kSignature * kSignature; ++k) dot += x[k] * y[k];
    return dot >= kSameDesign;
}

// Only with equal grids does one cell index mean the same place on both cards.
bool SameSize(const TargetLook& a, const TargetLook& b) {
    return !a.empty() && !b.empty() && a.cols == b.cols && a.rows == b.rows;
}

}  // namespace

void MarkSharedCells(std::vector<TargetLook*>& looks) {
    for (std::size_t i = 0; i < looks.size(); ++i)
        for (std::size_t j = i + 1; j < looks.size(); ++j) {
            TargetLook& a = *looks[i];
            TargetLook& b = *looks[j];
            if (!SameSize(a, b)) continue;
            // Flags are set here and never cleared, so a cell matched with one card stays shared
            // whatever later pairs show.
            for (std::size_t c = 0; c < a.signature.size(); ++c)
                if (SameCell(a, b, c)) a.shared[c] = b.shared[c] = 1;
        }
}

// The result depends on the order of the arguments, because the textured cells of `a` are the
// divisor. With 6 matching cells, 10 textured in one look and 20 in the other, it is 0.6 one way
// and 0.3 the other.
double SameShare(const TargetLook& a, const TargetLook& b) {
    if (!SameSize(a, b)) return 0;
    int textured = 0, same = 0;
    for (std::size_t c = 0; c < a.signature.size(); ++c)
        if (a.textured[c]) ++textured, same += SameCell(a, b, c) ? 1 : 0;
    return textured ? double(same) / textured : 0;
}

bool InSharedCell(const TargetLook& look, cv::Point2f p) {
    if (look.empty()) return false;
    // The half pixel moves from pixel centres to pixel edges before scaling. At scale 0.2, x = 100
    // gives 20.1, so look pixel 20 and cell 1.
    int cx = int((p.x + 0.5) * look.scale) / kLookCell, cy = int((p.y + 0.5) * look.scale) / kLookCell;
    if (cx < 0 || cy < 0 || cx >= look.cols || cy >= look.rows) return false;
    return look.shared[cy * look.cols + cx] != 0;
}

cv::Mat OwnMask(const TargetLook& look, cv::Size working) {
    if (look.empty() || std::none_of(look.shared.begin(), look.shared.end(), [](char c) { return c != 0; }))
        return {};
    cv::Mat cells(look.rows, look.cols, CV_8UC1);
    for (int cy = 0; cy < look.rows; ++cy)
        for (int cx = 0; cx < look.cols; ++cx)
            cells.at<std::uint8_t>(cy, cx) = look.shared[cy * look.cols + cx] ? 0 : 255;
    // The cells cover the look's whole cells only; a remainder at the right and bottom is the card's own.
    cv::Mat mask(working, CV_8UC1, cv::Scalar(255));
    // The mapping is that of InSharedCell, so the mask and the point test agree on which pixels
    // are shared.
    for (int y = 0; y < working.height; ++y)
        for (int x = 0; x < working.width; ++x) {
            int cx = int((x + 0.5) * look.scale) / kLookCell, cy = int((y + 0.5) * look.scale) / kLookCell;
            if (cx < look.cols && cy < look.rows)
                mask.at<std::uint8_t>(y, x) = cells.at<std::uint8_t>(cy, cx);
        }
    return mask;
}

bool HasOwnCells(const TargetLook& look) {
    int own = 0;
    for (std::size_t c = 0; c < look.textured.size(); ++c) own += look.textured[c] && !look.shared[c] ? 1 : 0;
    return own >= kMinCells;
}

double SharedShare(const TargetLook& look) {
    int textured = 0, shared = 0;
    for (std::size_t c = 0; c < look.textured.size(); ++c)
        if (look.textured[c]) ++textured, shared += look.shared[c] ? 1 : 0;
    return textured ? double(shared) / textured : 0;
}

double LookAgreement(const FlowPyramid& frame, const TargetLook& look, const cv::Matx33d& h,
                     const std::vector<const TargetLook*>& rivals) {
    if (look.empty() || frame.empty()) return -1;
    // Compare at the pyramid level where the card is nearest the look's own size (no aliasing).
    cv::Matx33d toFrame = h * LookToWorking(look.scale);
    // Three corners tell how many frame pixels one look pixel spans along each side of the card;
    // the larger span chooses the level.
    cv::Point2f a = Apply(toFrame, {0, 0}), b = Apply(toFrame, {float(look.image.cols), 0}),
                c = Apply(toFrame, {0, float(look.image.rows)});
    double across = std::max(cv::norm(b - a) / look.image.cols, cv::norm(c - a) / look.image.rows);
    if (!std::isfinite(across)) return -1;
    // A smaller image is taken only while a look pixel still spans at least one of its pixels. A
    // span of 5 stops at level 2 if the pyramid goes that far: 5 / 4 is 1.25, but 5 / 8 is below
    // 1.
    int level = 0;
    while (level + 1 < int(frame.images.size()) && across / (1 << (level + 1)) >= 1.0) ++level;
    const cv::Mat& image = frame.images[level];
    const double down = 1.0 / (1 << level);
    cv::Matx33d toLevel =
        cv::Matx33d(down, 0, 0.5 * down - 0.5, 0, down, 0.5 * down - 0.5, 0, 0, 1) * toFrame;
    cv::Mat warped;
    // toLevel already maps look pixels to image pixels, the direction in which the warp samples.
    // Without WARP_INVERSE_MAP, OpenCV would invert it first.
    cv::warpPerspective(image, warped, toLevel, look.image.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    warped.convertTo(warped, CV_32F);
    // The same blur as in MakeLook, applied at the same size, so both pictures are equally soft
    // when compared.
    cv::GaussianBlur(warped, warped, cv::Size(0, 0), kSoften);
    int cells = 0, agree = 0;
    for (int cy = 0; cy < look.rows; ++cy)
        for (int cx = 0; cx < look.cols; ++cx) {
            int i = cy * look.cols + cx;
            if (!look.textured[i] || look.shared[i]) continue;
            // Only cells wholly in the frame.
            bool inside = true;
            for (auto corner : {cv::Point2f(float(cx * kLookCell), float(cy * kLookCell)),
                                cv::Point2f(float((cx + 1) * kLookCell), float((cy + 1) * kLookCell)),
                                cv::Point2f(float((cx + 1) * kLookCell), float(cy * kLookCell)),
                                cv::Point2f(float(cx * kLookCell), float((cy + 1) * kLookCell))}) {
                cv::Point2f f = Apply(toLevel, corner);
                // The negated test also counts a NaN corner as outside. Cells past the border
                // would hold only replicated edge pixels.
                if (!(f.x >= 0 && f.y >= 0 && f.x < image.cols && f.y < image.rows)) inside = false;
            }
            if (!inside) continue;
            cv::Rect r(cx * kLookCell, cy * kLookCell, kLookCell, kLookCell);
            // Counted before the tests that follow, so a cell that disagrees or loses to a rival
            // lowers the share, while one out of view leaves it alone.
            ++cells;
            if (Correlation(look.normalised(r), warped(r)) < kAgree) continue;
            if (!rivals.empty()) {
                // Which card's cell it is most like, by their small signatures.
                cv::Mat sig;
                cv::resize(warped(r), sig, cv::Size(kSignature, kSignature), 0, 0, cv::INTER_AREA);
                sig -= cv::mean(sig)[0];
                double n = cv::norm(sig);
                if (n < 1e-3) continue;
                // The resized cell is one continuous block, so a single pointer walks its 64
                // values in the order of the stored signatures.
                const float* v = sig.ptr<float>();
                auto dot = [&](const std::vector<float>& w) {
                    double d = 0;
                    for (int k = 0; k < kSignature * kSignature; ++k) d += v[k] * w[k];
                    return d / n;
                };
                const double mine = dot(look.signature[i]);
                bool beaten = false;
                // A tie counts against this card. A rival with another grid, or with a plain cell
                // here, cannot beat it.
                for (const TargetLook* other : rivals)
                    if (other && SameSize(*other, look) && other->textured[i] &&
                        dot(other->signature[i]) >= mine) {
                        beaten = true;
                        break;
                    }
                if (beaten) continue;
            }
            ++agree;
        }
    // With 12 cells in view and 9 agreeing the result is 0.75; with 7 in view it is -1 however
    // well they agree.
    if (cells < kMinCells) return -1;
    return double(agree) / cells;
}

}  // namespace platform::vision
