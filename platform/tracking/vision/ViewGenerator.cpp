/*
 * Renders synthetic camera frames with known ground truth. A view starts as a background, gets one
 * card warped in with a pinhole projection, may be partly covered by a hand or clutter and lit by
 * glare, and last goes through gain, blur and noise; what was drawn is recorded in the returned
 * view as it goes. One random generator is passed by reference through these steps, so a seed
 * repeats its views only while the number and order of draws stay the same. The card makers seed
 * generators of their own, which keeps their artwork independent of the views made before.
 */
#include "platform/tracking/vision/ViewGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform::vision {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

cv::Scalar RandomColour(cv::RNG& rng) {
    return cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
}

std::string RandomWord(cv::RNG& rng, int length) {
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabdefghkmnqrtwxyz0123456789";
    std::string s;
    // The upper bound is exclusive and sizeof counts the terminating zero, so the minus one still
    // reaches the last letter, '9', but not the terminator.
    for (int i = 0; i < length; ++i) s += letters[rng.uniform(0, int(sizeof letters) - 1)];
    return s;
}

// Draws `count` random shapes or words over the image, later ones on top. Sizes include both
// minSize and maxSize. Anchors lie inside the image but shapes may run over its edge, where OpenCV
// clips them.
void Scatter(cv::Mat& img, cv::RNG& rng, int count, int minSize, int maxSize) {
    const int fonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX,
                         cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_SCRIPT_SIMPLEX};
    for (int i = 0; i < count; ++i) {
        cv::Point c(rng.uniform(0, img.cols), rng.uniform(0, img.rows));
        int s = rng.uniform(minSize, maxSize + 1);
        cv::Scalar col = RandomColour(rng);
        // One shape in three is filled. Lines and text draw a thickness of their own below,
        // because FILLED is negative and they need a positive one.
        int thick = rng.uniform(0, 3) == 0 ? cv::FILLED : rng.uniform(1, 4);
        switch (rng.uniform(0, 6)) {
            case 0:
                // The + 1 terms keep the range valid for tiny shapes: s = 3 gives heights from 2
                // to 6.
                cv::rectangle(img, c, c + cv::Point(s, rng.uniform(s / 3 + 1, 2 * s + 1)), col, thick);
                break;
            case 1:
                cv::circle(img, c, s / 2 + 1, col, thick, cv::LINE_AA);
                break;
            case 2:
                cv::line(img, c, c + cv::Point(rng.uniform(-2 * s, 2 * s), rng.uniform(-2 * s, 2 * s)), col,
                         rng.uniform(1, 5), cv::LINE_AA);
                break;
            case 3: {
                std::vector<cv::Point> poly;
                int n = rng.uniform(3, 7);
                // Random vertices can make a concave or self-crossing polygon, hence fillPoly
                // below and not the convex fill.
                for (int k = 0; k < n; ++k)
                    poly.push_back(c + cv::Point(rng.uniform(-s, s), rng.uniform(-s, s)));
                if (thick == cv::FILLED)
                    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, col, cv::LINE_AA);
                else
                    cv::polylines(img, poly, true, col, thick, cv::LINE_AA);
                break;
            }
            case 4:
                cv::ellipse(img, c, cv::Size(s / 2 + 1, rng.uniform(s / 5 + 1, s + 1)), rng.uniform(0, 180),
                            0, 360, col, thick, cv::LINE_AA);
                break;
            default:
                // Letter size follows s down to a floor: s = 60 gives scale 2.0, anything under 12
                // gives 0.4.
                cv::putText(img, RandomWord(rng, rng.uniform(2, 7)), c, fonts[rng.uniform(0, 5)],
                            std::max(0.4, s / 30.0), col, rng.uniform(1, 3), cv::LINE_AA);
                break;
        }
    }
}

// A homography that maps the card's pixel corners onto `corners`.
cv::Mat CardHomography(cv::Size card, const std::array<cv::Point2f, 4>& corners) {
    auto src = ImageCorners(card);
    return cv::getPerspectiveTransform(src.data(), corners.data());
}

}  // namespace

// Outer corners, clockwise on screen from the top left. Pixel centres sit on whole coordinates, so
// the edges lie half a pixel outside them: a 640x480 image spans -0.5 to 639.5 and -0.5 to 479.5.
// The quads in this code keep this corner order.
std::array<cv::Point2f, 4> ImageCorners(cv::Size s) {
    float r = float(s.width) - 0.5f, b = float(s.height) - 0.5f;
    return {cv::Point2f(-0.5f, -0.5f), cv::Point2f(r, -0.5f), cv::Point2f(r, b), cv::Point2f(-0.5f, b)};
}

// Shoelace formula; the absolute value makes the winding direction irrelevant. For (0,0), (2,0),
// (2,1), (0,1) the terms add up to 4, so the area is 2. The corners must go round the outline
// without crossing.
double QuadArea(const std::array<cv::Point2f, 4>& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i) a += double(q[i].x) * q[(i + 1) % 4].y - double(q[(i + 1) % 4].x) * q[i].y;
    return std::abs(a) / 2;
}

// Projects the card at the optical axis, searches the depth that gives the wanted share of the
// frame, then slides the result to p.centre in the image. The slide is a plain translation, so the
// perspective stays that of a card in the middle of the view.
std::array<cv::Point2f, 4> PlaceCard(cv::Size card, cv::Size frame, const CardPlacement& p, double fov) {
    // Focal length in pixels from the horizontal field of view: 640 pixels at 60 degrees give 320
    // / tan(30°), about 554.
    double f = 0.5 * frame.width / std::tan(0.5 * fov * kDeg);
    // The card is one unit wide whatever its pixel size; a 640x480 card gets half sizes 0.5 and
    // 0.375.
    double hw = 0.5, hh = 0.5 * double(card.height) / std::max(card.width, 1);
    // Card plane: x right, y down (image axes); rotate in plane, then tilt about an in-plane axis.
    cv::Matx33d rz(std::cos(p.rotationDegrees * kDeg), -std::sin(p.rotationDegrees * kDeg), 0,
                   std::sin(p.rotationDegrees * kDeg), std::cos(p.rotationDegrees * kDeg), 0, 0, 0, 1);
    cv::Vec3d axis(std::cos(p.tiltAxisDegrees * kDeg), std::sin(p.tiltAxisDegrees * kDeg), 0);
    cv::Mat rt;
    // Rodrigues takes the axis scaled by the angle in radians. The axis has no z part, so this
    // rotation only tilts; turning within the plane is left to rz, which is applied first.
    cv::Rodrigues(cv::Vec3d(axis * (p.tiltDegrees * kDeg)), rt);
    cv::Matx33d r = cv::Matx33d(rt) * rz;
    const cv::Vec3d local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    auto project = [&](double depth) {
        std::array<cv::Point2f, 4> q;
        for (int i = 0; i < 4; ++i) {
            cv::Vec3d c = r * local[i] + cv::Vec3d(0, 0, depth);
            q[i] = cv::Point2f(float(f * c[0] / c[2]), float(f * c[1] / c[2]));
        }
        return q;
    };
    // A share of the frame turned into pixels. The lower clamp also keeps the division below away
    // from zero.
    double target = std::clamp(p.area, 1e-4, 4.0) * frame.width * frame.height;
    double depth = 2.0;
    // Projected area falls with the square of depth, so an area four times too large doubles the
    // depth. Without tilt the first step is already exact; with tilt the perspective changes with
    // depth, so the step is repeated. When the minimum depth takes hold, the card comes out
    // smaller than asked.
    for (int i = 0; i < 4; ++i) {
        double a = QuadArea(project(depth));
        depth *= std::sqrt(a / target);
        depth = std::max(depth, 1.2 * std::max(hw, hh));  // keep the card in front of the camera
    }
    auto q = project(depth);
    // The mean of the four corners lands on p.centre. Under tilt this is not where the card's own
    // middle projects.
    cv::Point2f centroid(0, 0);
    for (auto& c : q) centroid += c * 0.25f;
    for (auto& c : q) c += p.centre - centroid;
    return q;
}

// Paints the card into the frame in place. Both are accessed as 8-bit, 3-channel pixels, so other
// formats must be converted before the call.
void DrawCard(cv::Mat& frame, const cv::Mat& card, const std::array<cv::Point2f, 4>& corners) {
    if (card.empty() || frame.empty()) return;
    // Shrink the card first so the warp samples it near its own scale (no aliasing when it is small).
    double scale = std::sqrt(QuadArea(corners) / (double(card.cols) * card.rows));
    cv::Mat src = card;
    // Each halving doubles the remaining scale: 0.25 becomes 0.5, then 1.0, and the loop stops
    // after two. Images down to 16 pixels on a side are not reduced further.
    while (scale < 0.6 && src.cols > 16 && src.rows > 16) {
        cv::Mat down;
        cv::pyrDown(src, down);
        src = down;
        scale *= 2;
    }
    // Computed from the reduced size, after the loop; the original card's size would map the wrong
    // corners.
    cv::Mat h = CardHomography(src.size(), corners);
    cv::Mat mask(src.size(), CV_8UC1, cv::Scalar(255)), warpedMask, warped;
    cv::warpPerspective(src, warped, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    // The mask is warped the same way so the card's edge blends into the frame instead of stepping.
    cv::warpPerspective(mask, warpedMask, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    for (int y = 0; y < frame.rows; ++y) {
        auto* d = frame.ptr<cv::Vec3b>(y);
        auto* s = warped.ptr<cv::Vec3b>(y);
        auto* m = warpedMask.ptr<std::uint8_t>(y);
        for (int x = 0; x < frame.cols; ++x) {
            int a = m[x];
            if (a == 0) continue;
            if (a == 255) {
                d[x] = s[x];
                continue;
            }
            // The warp has already faded the card towards its black border, so s is weighted by
            // coverage and is not multiplied by a again, which would darken the edge. With a =
            // 128, background 50 and card colour 200, s is about 100 and the result is 125,
            // halfway between. The 127 rounds to nearest.
            for (int c = 0; c < 3; ++c)
                d[x][c] = std::uint8_t((d[x][c] * (255 - a) + s[x][c] * 255 + 127) / 255);
        }
    }
}

// Fills a whole frame with random texture; used as a background and as the material of occluding
// blobs.
cv::Mat ClutterImage(cv::Size size, cv::RNG& rng) {
    cv::Mat img(size, CV_8UC3);
    // A smooth colour field, then shapes and words of every size, then fine grain.
    cv::Mat small(4, 4, CV_8UC3);
    // Sixteen random colours enlarged with cubic interpolation give the smooth field.
    rng.fill(small, cv::RNG::UNIFORM, 40, 220);
    cv::resize(small, img, size, 0, 0, cv::INTER_CUBIC);
    // Shape counts grow with the area to keep the density alike: 640x480 gets 51 large shapes and
    // 102 small ones.
    int area = size.width * size.height;
    Scatter(img, rng, std::max(4, area / 6000), 10, std::max(12, size.width / 5));
    Scatter(img, rng, std::max(4, area / 3000), 3, 24);
    cv::Mat grain(size, CV_8UC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, 12);
    cv::Mat grainS;
    grain.convertTo(grainS, CV_16SC3);
    cv::Mat imgS;
    img.convertTo(imgS, CV_16SC3);
    imgS += grainS - cv::Scalar(0, 0, 0);
    imgS.convertTo(img, CV_8UC3);
    if (rng.uniform(0, 2)) cv::GaussianBlur(img, img, cv::Size(0, 0), rng.uniform(0.5, 1.5));
    return img;
}

// The picture depends only on index and longSide. Even indices are landscape and odd ones
// portrait, both 4:3: with longSide 400, index 0 is 400x300 and index 1 is 300x400.
cv::Mat GenerateCard(int index, int longSide) {
    cv::RNG rng(0x9E3779B97F4A7C15ull ^ (std::uint64_t(index) * 0x100000001B3ull + 7));
    bool portrait = index % 2 == 1;
    int w = portrait ? longSide * 3 / 4 : longSide, h = portrait ? longSide : longSide * 3 / 4;
    // Halving and adding 100 keeps the base colour between 100 and about 227 in each channel, so
    // it is never very dark.
    cv::Mat card(h, w, CV_8UC3, RandomColour(rng) * 0.5 + cv::Scalar(100, 100, 100));
    // Big shapes give the card its layout, small ones and words its texture; a frame of words along the
    // edge keeps the corners textured.
    Scatter(card, rng, 12, w / 8, w / 2);
    Scatter(card, rng, 90, 6, w / 10);
    for (int i = 0; i < 6; ++i)
        cv::putText(card, RandomWord(rng, 6), cv::Point(rng.uniform(0, w / 2), rng.uniform(20, h)),
                    cv::FONT_HERSHEY_DUPLEX, rng.uniform(0.6, 1.4), RandomColour(rng), 2, cv::LINE_AA);
    // Drawn last so that nothing covers it. The line is centred on the image edge, so roughly half
    // its thickness is clipped.
    cv::rectangle(card, cv::Rect(0, 0, w, h), RandomColour(rng), std::max(2, w / 60));
    return card;
}

// Cards of the same longSide share border, band and logo and differ only in title and art. An
// empty art leaves the scattered pattern visible in its box.
cv::Mat SeriesCard(const cv::Mat& art, const std::string& title, int longSide) {
    const int w = longSide, h = longSide * 3 / 4;
    const int border = std::max(4, w / 16), band = std::max(8, h / 6);
    // The series' design: the same for every card, so drawn from a fixed seed.
    cv::RNG rng(0x5E21E5);
    cv::Mat card(h, w, CV_8UC3, cv::Scalar(60, 40, 150));
    // Covers the whole card first; the band and the art are painted over it, so with art it
    // remains only in the border.
    Scatter(card, rng, 160, 3, std::max(4, border));
    cv::Rect bandBox(border, border, w - 2 * border, band);
    cv::rectangle(card, bandBox, cv::Scalar(30, 170, 230), cv::FILLED);
    cv::Point logo(bandBox.x + band / 2 + 2, bandBox.y + band / 2);
    cv::circle(card, logo, band / 2 - 3, cv::Scalar(150, 30, 30), cv::FILLED, cv::LINE_AA);
    cv::circle(card, logo, band / 4, cv::Scalar(250, 250, 250), 2, cv::LINE_AA);
    cv::putText(card, "QZ", logo + cv::Point(band / 2 + 4, band / 5), cv::FONT_HERSHEY_TRIPLEX, band / 45.0,
                cv::Scalar(20, 20, 20), 2, cv::LINE_AA);
    cv::putText(card, title, cv::Point(bandBox.x + bandBox.width / 2, bandBox.y + band * 3 / 4),
                cv::FONT_HERSHEY_DUPLEX, band / 40.0, cv::Scalar(90, 20, 120), 2, cv::LINE_AA);
    // What is left below the band: longSide 640 gives a 640x480 card, border 40, band 80 and an
    // art box of 560x320.
    cv::Rect artBox(border, border + band, w - 2 * border, h - 2 * border - band);
    if (!art.empty()) {
        // The art must end up with three channels like the card: copyTo into a region of another
        // type would allocate new memory and leave the card unchanged.
        cv::Mat colour = art;
        if (art.channels() == 1) cv::cvtColor(art, colour, cv::COLOR_GRAY2BGR);
        if (art.channels() == 4) cv::cvtColor(art, colour, cv::COLOR_BGRA2BGR);
        // Cover the box, cropping the art's overhang.
        double s = std::max(double(artBox.width) / colour.cols, double(artBox.height) / colour.rows);
        cv::Mat scaled;
        cv::resize(colour, scaled, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        // Centred crop. Art of 1000x1000 for a 560x320 box is scaled by 0.56 to 560x560 and loses
        // 120 rows at the top and at the bottom.
        cv::Rect crop((scaled.cols - artBox.width) / 2, (scaled.rows - artBox.height) / 2, artBox.width,
                      artBox.height);
        scaled(crop).copyTo(card(artBox));
    }
    return card;
}

void MotionBlur(cv::Mat& frame, double length, double angleDegrees) {
    if (length < 1.5) return;
    // Rounds up to an odd size so the kernel has a middle pixel: 4.2 gives 5 and 5.5 gives 7.
    int k = int(std::ceil(length)) | 1;
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
    cv::Point2f c(k / 2.f, k / 2.f), d(float(std::cos(angleDegrees * kDeg) * length / 2),
                                       float(std::sin(angleDegrees * kDeg) * length / 2));
    cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
    // Weights that add up to 1 keep the brightness of the frame.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
}

void Glare(cv::Mat& frame, cv::Point2f centre, double radius, double strength) {
    // A bright highlight with a soft edge, added and saturating as on a glossy print.
    cv::Mat light(frame.size(), CV_32F, cv::Scalar(0));
    cv::circle(light, centre, int(std::max(2.0, radius)), cv::Scalar(1), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(light, light, cv::Size(0, 0), std::max(1.0, radius / 2));
    for (int y = 0; y < frame.rows; ++y) {
        auto* p = frame.ptr<cv::Vec3b>(y);
        const float* l = light.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x) {
            // Below one percent the highlight adds hardly anything: less than 2 levels at strength
            // 200.
            if (l[x] < 0.01f) continue;
            // The same amount goes to all three channels, so colours wash out towards white.
            for (int c = 0; c < 3; ++c) p[x][c] = cv::saturate_cast<std::uint8_t>(p[x][c] + strength * l[x]);
        }
    }
}

// Paints a hand whose fingers reach to about `tip`, with the arm coming from the direction
// fromDegrees; 0 puts the arm to the right of the tip. `size` is the palm's length in pixels and
// scales every other part. Returns the hand's mask so the caller can measure what it covers.
cv::Mat DrawHand(cv::Mat& frame, cv::Point2f tip, double fromDegrees, double size, cv::RNG& rng) {
    cv::Mat mask(frame.size(), CV_8UC1, cv::Scalar(0));
    cv::Point2f dir(float(-std::cos(fromDegrees * kDeg)),
                    float(-std::sin(fromDegrees * kDeg)));  // towards tip
    cv::Point2f side(-dir.y, dir.x);
    float palm = float(size);
    // Fingers start 0.35 palms from this centre and are 0.55 to 0.8 long, so they end between 0.9
    // and 1.15 palms out, around the tip at 1.1.
    cv::Point2f palmCentre = tip - dir * (palm * 1.1f);
    // The palm and the wrist behind it.
    cv::ellipse(mask, cv::RotatedRect(palmCentre, cv::Size2f(palm, palm * 0.9f), float(fromDegrees)), 255,
                cv::FILLED, cv::LINE_AA);
    cv::line(mask, palmCentre, palmCentre - dir * (palm * 1.2f), 255, std::max(2, int(palm * 0.7f)),
             cv::LINE_AA);
    // Four fingers and a thumb.
    for (int f = 0; f < 4; ++f) {
        // Offsets of -0.33, -0.11, 0.11 and 0.33 palms. The spacing of 0.22 against a finger width
        // of 0.17 leaves narrow gaps where the background shows.
        float offset = (f - 1.5f) * palm * 0.22f;
        float length = palm * float(rng.uniform(0.55, 0.8));
        cv::Point2f base = palmCentre + dir * (palm * 0.35f) + side * offset;
        cv::line(mask, base, base + dir * length, 255, std::max(2, int(palm * 0.17f)), cv::LINE_AA);
    }
    cv::Point2f thumb = palmCentre + side * (palm * 0.45f);
    cv::line(mask, thumb, thumb + (dir + side) * (palm * 0.35f), 255, std::max(2, int(palm * 0.2f)),
             cv::LINE_AA);
    // Skin with shading: lighter towards the tip side, a little texture.
    cv::Scalar skin(rng.uniform(60, 140), rng.uniform(100, 170), rng.uniform(150, 230));
    cv::Mat hand(frame.size(), CV_8UC3, skin);
    // A brightness factor between 0.6 and 1.0 that varies only across the hand, as a wave
    // repeating about every 2.1 palms.
    cv::Mat shade(frame.size(), CV_32F);
    for (int y = 0; y < frame.rows; ++y) {
        float* s = shade.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x)
            s[x] = 0.8f + 0.2f * float(std::sin((x * side.x + y * side.y) / palm * 3));
    }
    std::vector<cv::Mat> ch;
    cv::split(hand, ch);
    for (auto& c : ch) {
        c.convertTo(c, CV_32F);
        c = c.mul(shade);
        c.convertTo(c, CV_8U);
    }
    cv::merge(ch, hand);
    cv::Mat soft;
    // Only the painting uses the softened edge; the returned mask stays unblurred.
    cv::GaussianBlur(mask, soft, cv::Size(0, 0), 1.0);
    for (int y = 0; y < frame.rows; ++y) {
        auto* d = frame.ptr<cv::Vec3b>(y);
        auto* h = hand.ptr<cv::Vec3b>(y);
        auto* m = soft.ptr<std::uint8_t>(y);
        for (int x = 0; x < frame.cols; ++x)
            if (m[x])
                for (int c = 0; c < 3; ++c)
                    d[x][c] = std::uint8_t((d[x][c] * (255 - m[x]) + h[x][c] * m[x]) / 255);
    }
    return mask;
}

cv::Mat PhotoBackground(const cv::Mat& photo, cv::Size size, cv::RNG& rng) {
    if (photo.empty()) return ClutterImage(size, rng);
    // A part between a third and all of the photo's height, at the frame's aspect.
    double aspect = double(size.width) / size.height;
    // The tallest crop of the frame's aspect that fits in the photo: for a 1280x720 frame and a
    // 4000x3000 photo that is 2250 rows. The random share below is taken from this height.
    int h = std::min(photo.rows, int(photo.cols / aspect));
    h = std::max(8, int(h * rng.uniform(0.35, 1.0)));
    // Guards against the 8-row minimum asking for more columns than a narrow photo has.
    int w = std::min(photo.cols, int(h * aspect));
    cv::Rect r(rng.uniform(0, photo.cols - w + 1), rng.uniform(0, photo.rows - h + 1), w, h);
    cv::Mat out;
    cv::resize(photo(r), out, size, 0, 0, w > size.width ? cv::INTER_AREA : cv::INTER_LINEAR);
    if (rng.uniform(0, 2)) cv::flip(out, out, 1);
    // Grey photos need three channels because the drawing steps access the frame as Vec3b.
    if (out.channels() == 1) cv::cvtColor(out, out, cv::COLOR_GRAY2BGR);
    return out;
}

// Seed 0 is replaced by 1, so both give the same sequence of views.
ViewGenerator::ViewGenerator(std::uint64_t seed, ViewOptions options)
    : options_(options), rng_(seed ? seed : 1) {}

// A chosen photo that is empty falls back to clutter inside PhotoBackground.
cv::Mat ViewGenerator::Background() {
    cv::Size size(options_.width, options_.height);
    if (options_.backgrounds.empty()) return ClutterImage(size, rng_);
    return PhotoBackground(options_.backgrounds[rng_.uniform(0, int(options_.backgrounds.size()))], size,
                           rng_);
}

// Makes one view and advances the generator. Without a card, because the list is empty or by
// chance, only the background and the camera effects are applied and the card's fields are not
// set.
GeneratedView ViewGenerator::Next(const std::vector<cv::Mat>& cards) {
    GeneratedView v;
    v.frame = Background();
    cv::Size fs(options_.width, options_.height);
    if (!cards.empty() && rng_.uniform(0.0, 1.0) >= options_.noCardFraction) {
        v.card = rng_.uniform(0, int(cards.size()));
        const cv::Mat& card = cards[v.card];
        CardPlacement p;
        p.area = rng_.uniform(options_.minArea, options_.maxArea);
        p.rotationDegrees = rng_.uniform(0.0, 360.0);
        // Tilt uniform in angle, about any in-plane axis.
        p.tiltDegrees = rng_.uniform(0.0, options_.maxTiltDegrees);
        p.tiltAxisDegrees = rng_.uniform(0.0, 180.0);
        // Placed in the middle first; the shift below is chosen from the projected outline, which
        // isn't known before.
        p.centre = cv::Point2f(fs.width / 2.f, fs.height / 2.f);
        auto q = PlaceCard(card.size(), fs, p, options_.fieldOfViewDegrees);
        // Shift the card anywhere it stays inside the frame; a card larger than the frame is shifted
        // within its overhang so some of it always shows.
        float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
        for (auto& c : q) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
        // For a card from 100 to 300 in a 640 wide frame the shift lies between -100 and 340. One
        // from -80 to 720 gives 80 and -80, swapped to -80 to 80, and still spans the whole width.
        // The small addition keeps the range from being empty when both limits are equal.
        auto range = [&](float lo, float hi, float extent) {
            float a = -lo, b = extent - hi;  // shifts that keep [lo, hi] inside [0, extent]
            if (a > b) std::swap(a, b);
            return rng_.uniform(a, b + 1e-3f);
        };
        float dx = range(minX, maxX, float(fs.width)), dy = range(minY, maxY, float(fs.height));
        for (auto& c : q) c += cv::Point2f(dx, dy);
        DrawCard(v.frame, card, q);
        v.corners = q;
        // Measured from the final corners, since PlaceCard may not reach the area asked for. It
        // counts parts outside the frame too, unlike visibleArea.
        v.area = QuadArea(q) / (double(fs.width) * fs.height);
        std::vector<cv::Point2f> quad(q.begin(), q.end()), clipped;
        std::vector<cv::Point2f> frameQuad{
            {0, 0}, {float(fs.width), 0}, {float(fs.width), float(fs.height)}, {0, float(fs.height)}};
        float inter = cv::intersectConvexConvex(quad, frameQuad, clipped);
        v.visibleArea = std::max(0.f, inter) / (double(fs.width) * fs.height);
        v.tiltDegrees = p.tiltDegrees;
        // Occlusion: a blob of clutter over part of the card.
        double occ = rng_.uniform(0.0, options_.maxOcclusion);
        if (occ > 0.01 && inter > 0) {
            double blob = occ * inter;
            double aspect = rng_.uniform(0.5, 2.0);
            // Half axes of an ellipse with area `blob` and a / b = aspect: blob 10000 and aspect 2
            // give about 79.8 and 39.9.
            double a = std::sqrt(blob * aspect / std::numbers::pi), b = blob / (std::numbers::pi * a);
            // Centre on a point of the visible card.
            cv::Point2f centre;
            // The visible part may be small, so points are redrawn until one is in the frame.
            // After 20 misses the last one is kept, and the blob may then cover little or nothing.
            for (int tries = 0; tries < 20; ++tries) {
                float u = rng_.uniform(0.f, 1.f), w = rng_.uniform(0.f, 1.f);
                centre = q[0] + (q[1] - q[0]) * u + (q[3] - q[0]) * w;
                if (centre.x >= 0 && centre.y >= 0 && centre.x < fs.width && centre.y < fs.height) break;
            }
            // The card's outline as a mask, needed to count how much of the blob really lies on
            // the card.
            cv::Mat cardMask(fs, CV_8UC1, cv::Scalar(0));
            std::vector<cv::Point> iq;
            for (auto& c : q) iq.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
            cv::fillConvexPoly(cardMask, iq, cv::Scalar(255));
            cv::Mat mask, both;
            if (options_.realistic) {
                // A hand reaching in from any side, sized to cover about the share drawn.
                double size = std::sqrt(blob) * 0.9;
                mask = DrawHand(v.frame, centre, rng_.uniform(0.0, 360.0), size, rng_);
            } else {
                mask = cv::Mat(fs, CV_8UC1, cv::Scalar(0));
                cv::ellipse(
                    mask,
                    cv::RotatedRect(centre, cv::Size2f(float(2 * a), float(2 * b)), rng_.uniform(0.f, 180.f)),
                    cv::Scalar(255), cv::FILLED, cv::LINE_AA);
                cv::Mat clutter = ClutterImage(fs, rng_);
                clutter.copyTo(v.frame, mask);
            }
            cv::bitwise_and(mask, cardMask, both);
            // The recorded share is measured from the pixels covered, not taken from occ: part of
            // a blob can fall beside the card or outside the frame.
            v.occlusion = cv::countNonZero(both) / std::max(1.0, double(inter));
        }
        if (options_.realistic && rng_.uniform(0.0, 1.0) < 0.3) {
            // Glare on a glossy card, somewhere on it.
            float u = rng_.uniform(0.15f, 0.85f), w = rng_.uniform(0.15f, 0.85f);
            cv::Point2f at = q[0] + (q[1] - q[0]) * u + (q[3] - q[0]) * w;
            // The radius follows the visible size: 40000 visible pixels give a side of 200 and a
            // radius of 16 to 40.
            Glare(v.frame, at, std::sqrt(inter) * rng_.uniform(0.08, 0.2), rng_.uniform(80.0, 200.0));
            v.glare = true;
        }
    }
    // Camera effects over the whole frame.
    double gain = rng_.uniform(0.6, 1.4), bias = rng_.uniform(-40.0, 40.0);
    // Results are clipped to 0 to 255: 200 with gain 1.4 and bias 40 would be 320 and becomes 255,
    // so detail in bright or dark areas can be lost.
    v.frame.convertTo(v.frame, CV_8UC3, gain, bias);
    double blur = rng_.uniform(0.0, 1.0) < 0.3 ? 0.0 : rng_.uniform(0.3, 1.5);
    if (options_.realistic && rng_.uniform(0.0, 1.0) < 0.4) {
        // A moving card or camera: blur along a direction.
        v.motionBlur = rng_.uniform(2.0, 12.0);
        MotionBlur(v.frame, v.motionBlur, rng_.uniform(0.0, 180.0));
        // Motion blur replaces the Gaussian blur, and blurSigma is then recorded as 0.
        blur = 0;
    }
    v.blurSigma = blur;
    if (blur > 0) cv::GaussianBlur(v.frame, v.frame, cv::Size(0, 0), blur);
    // Added after the blur, which would otherwise smooth it away. Signed 16-bit values hold the
    // negative half of the noise, and the sum is clipped when converted back.
    double noise = rng_.uniform(0.0, 8.0);
    if (noise > 0.5) {
        cv::Mat n(v.frame.size(), CV_16SC3), f16;
        rng_.fill(n, cv::RNG::NORMAL, 0, noise);
        v.frame.convertTo(f16, CV_16SC3);
        f16 += n;
        f16.convertTo(v.frame, CV_8UC3);
    }
    return v;
}

}  // namespace platform::vision
