#pragma once
// Synthetic camera views for measuring and testing the recogniser: cards warped into procedural
// backgrounds (textured clutter) at a random scale, rotation and tilt, with blur, noise, a brightness
// change and partial occlusion, plus frames with no card. Everything is deterministic by seed, and every
// view carries the card's true corners.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace platform::vision {

struct ViewOptions {
    int width = 640, height = 480;
    double minArea = 0.05, maxArea = 1.0;  // the card's projected area over the frame's
    double maxTiltDegrees = 60;
    double maxOcclusion = 0.3;    // fraction of the card covered by clutter
    double noCardFraction = 0.2;  // views with no card at all
    double fieldOfViewDegrees = 60;
    // Harder views, closer to a real camera: backgrounds cut from these photographs (BGR) instead of
    // clutter, and with `realistic` motion blur along a direction, specular glare and occlusion by a
    // hand instead of a blob of clutter.
    std::vector<cv::Mat> backgrounds;
    bool realistic = false;
};

// Where a card sits in a view.
struct CardPlacement {
    cv::Point2f centre;          // frame pixels
    double area = 0.2;           // projected area over the frame's
    double rotationDegrees = 0;  // in the card's plane
    double tiltDegrees = 0;      // away from facing the camera
    double tiltAxisDegrees = 0;  // the axis, in the card's plane, it tilts about
};

struct GeneratedView {
    cv::Mat frame;                         // BGR
    int card = -1;                         // index into the cards given, -1 when no card is shown
    std::array<cv::Point2f, 4> corners{};  // top-left, top-right, bottom-right, bottom-left of the card image
    double area = 0;                       // projected area over the frame's
    double visibleArea = 0;                // the part inside the frame, over the frame's
    double tiltDegrees = 0;
    double occlusion = 0;
    double blurSigma = 0;   // Gaussian blur of the whole frame (0: none)
    double motionBlur = 0;  // length of the motion blur, pixels (0: none)
    bool glare = false;
};

// What a camera does to a frame, and what covers a card, as ViewGenerator draws them: usable for
// sequences too.
void MotionBlur(cv::Mat& frame, double length, double angleDegrees);
void Glare(cv::Mat& frame, cv::Point2f centre, double radius, double strength);
// A hand (palm and fingers, skin-coloured, shaded) reaching in towards `tip` from direction `fromDegrees`,
// its palm about `size` pixels across. Returns the covered pixels (255) as a mask.
cv::Mat DrawHand(cv::Mat& frame, cv::Point2f tip, double fromDegrees, double size, cv::RNG& rng);
// A background cut from a photograph: a random part of it, scaled and maybe mirrored, to `size`.
cv::Mat PhotoBackground(const cv::Mat& photo, cv::Size size, cv::RNG& rng);

class ViewGenerator {
  public:
    explicit ViewGenerator(std::uint64_t seed, ViewOptions options = {});

    // A random view of one of `cards` (BGR), or a view with no card.
    GeneratedView Next(const std::vector<cv::Mat>& cards);
    // A fresh background of textured clutter.
    cv::Mat Background();
    const ViewOptions& options() const { return options_; }

  private:
    ViewOptions options_;
    cv::RNG rng_;
};

// The corners of `card` (pixels) placed in a frame of `frameSize` seen with this field of view.
std::array<cv::Point2f, 4> PlaceCard(cv::Size card, cv::Size frameSize, const CardPlacement& placement,
                                     double fieldOfViewDegrees = 60);
// Draws `card` (BGR) into `frame` (BGR) with its corners at `corners` (order as above), antialiased.
void DrawCard(cv::Mat& frame, const cv::Mat& card, const std::array<cv::Point2f, 4>& corners);
// Textured clutter of this size, deterministic by `rng`.
cv::Mat ClutterImage(cv::Size size, cv::RNG& rng);
// A distinct, feature-rich card picture for index `index` (BGR); alternating landscape and portrait.
cv::Mat GenerateCard(int index, int longSide = 400);
// A card of a series (landscape, 4:3): a border, a title band and a logo every card of the series
// shares, around `art` (BGR, any size; scaled to fit) and a title of its own.
cv::Mat SeriesCard(const cv::Mat& art, const std::string& title, int longSide = 400);
// The corners, in pixels, of an image of this size in the order above (pixel centres at integers).
std::array<cv::Point2f, 4> ImageCorners(cv::Size size);
double QuadArea(const std::array<cv::Point2f, 4>& q);

}  // namespace platform::vision
