#include "tools/quorrel/FramesCommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "platform/tracking/vision/ImageCodec.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// The table is a plane in metres: x to the right, y towards the viewer of the first frame, z into the
// table. Its texture covers kTableWidth by kTableHeight at kTexelMetres per texel.
constexpr double kTableWidth = 1.2, kTableHeight = 0.6, kTexelMetres = 0.0005;
constexpr double kCardWidth = 0.1;  // printed width of every card; height from the image's aspect
constexpr double kFieldOfView = 60;

struct CardOnTable {
    double x, y, rotationDegrees;
};
// Where the cards lie: far enough apart that no view holds both.
constexpr std::array<CardOnTable, 2> kPlaces{{{0.30, 0.30, 10}, {0.84, 0.32, -15}}};

// The camera looks at a point of the table from a distance, tilted about its own x axis, rolled about
// its axis. The path runs through these keys, eased between them: the first card slides into view,
// the camera lingers over it and tilts, pans away over bare table, and the second card slides in.
struct CameraKey {
    double at;  // share of the sequence, 0..1
    double x, y, distance, tiltDegrees, rollDegrees;
};
constexpr std::array<CameraKey, 6> kPath{{
    {0.00, 0.04, 0.30, 0.26, 8, 0},
    {0.25, 0.28, 0.30, 0.24, 12, 4},
    {0.45, 0.31, 0.31, 0.22, 25, -4},
    {0.62, 0.57, 0.30, 0.25, 10, 0},
    {0.88, 0.82, 0.32, 0.24, 12, 6},
    {1.00, 0.85, 0.33, 0.23, 18, 0},
}};

double Ease(double t) {
    return t * t * (3 - 2 * t);
}

CameraKey CameraAt(double share) {
    for (std::size_t i = 1; i < kPath.size(); ++i) {
        if (share > kPath[i].at && i + 1 < kPath.size()) continue;
        const CameraKey& a = kPath[i - 1];
        const CameraKey& b = kPath[i];
        double t = Ease(std::clamp((share - a.at) / (b.at - a.at), 0.0, 1.0));
        auto mix = [t](double p, double q) { return p + (q - p) * t; };
        return {share,
                mix(a.x, b.x),
                mix(a.y, b.y),
                mix(a.distance, b.distance),
                mix(a.tiltDegrees, b.tiltDegrees),
                mix(a.rollDegrees, b.rollDegrees)};
    }
    return kPath.back();
}

// Table metres → frame pixels for this camera.
cv::Matx33d TableToFrame(const CameraKey& key, cv::Size frame) {
    const double f = 0.5 * frame.width / std::tan(0.5 * kFieldOfView * std::numbers::pi / 180);
    const cv::Matx33d K(f, 0, 0.5 * frame.width, 0, f, 0.5 * frame.height, 0, 0, 1);
    const double tilt = key.tiltDegrees * std::numbers::pi / 180,
                 roll = key.rollDegrees * std::numbers::pi / 180;
    const cv::Matx33d Rx(1, 0, 0, 0, std::cos(tilt), -std::sin(tilt), 0, std::sin(tilt), std::cos(tilt));
    const cv::Matx33d Rz(std::cos(roll), -std::sin(roll), 0, std::sin(roll), std::cos(roll), 0, 0, 0, 1);
    const cv::Matx33d R = Rz * Rx;  // world → camera
    // The optical axis (camera z) in world terms, and the camera placed back along it from the point.
    const cv::Vec3d axis = R.t() * cv::Vec3d(0, 0, 1);
    const cv::Vec3d centre = cv::Vec3d(key.x, key.y, 0) - key.distance * axis;
    const cv::Vec3d t = -(R * centre);
    const cv::Matx33d plane(R(0, 0), R(0, 1), t[0], R(1, 0), R(1, 1), t[1], R(2, 0), R(2, 1), t[2]);
    return K * plane;
}

// Card pixels → table metres.
cv::Matx33d CardToTable(const CardOnTable& place, cv::Size card) {
    const double s = kCardWidth / card.width;
    const double a = place.rotationDegrees * std::numbers::pi / 180;
    const double c = std::cos(a) * s, n = std::sin(a) * s;
    const double ox = 0.5 * (card.width - 1), oy = 0.5 * (card.height - 1);
    return {c, -n, place.x - c * ox + n * oy, n, c, place.y - n * ox - c * oy, 0, 0, 1};
}

// A wooden table top: planks with a grain that wanders, smooth on the small scale, as a real table
// looks to a camera: few corners of its own.
cv::Mat TableTexture(cv::RNG& rng) {
    const cv::Size size(int(kTableWidth / kTexelMetres), int(kTableHeight / kTexelMetres));
    auto smoothNoise = [&](cv::Size coarse) {
        cv::Mat n(coarse, CV_32F);
        rng.fill(n, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::Mat out;
        cv::resize(n, out, size, 0, 0, cv::INTER_CUBIC);
        return out;
    };
    cv::Mat wander = smoothNoise({12, 6});
    cv::Mat along = smoothNoise({size.width / 60, size.height / 8});
    cv::Mat shade = smoothNoise({24, 12});
    cv::Mat wood(size, CV_8UC3);
    const double plank = 0.15 / kTexelMetres;  // planks run along x, 15 cm wide
    for (int y = 0; y < size.height; ++y) {
        const float* w = wander.ptr<float>(y);
        const float* g = along.ptr<float>(y);
        const float* sh = shade.ptr<float>(y);
        cv::Vec3b* out = wood.ptr<cv::Vec3b>(y);
        const double inPlank = std::fmod(y, plank);
        const int plankIndex = int(y / plank);
        for (int x = 0; x < size.width; ++x) {
            double phase = (y + 40.0 * w[x] + plankIndex * 37.0) * 2 * std::numbers::pi / 14.0 + 3.0 * g[x];
            double grain = 0.5 + 0.5 * std::sin(phase);
            double tone = 0.78 + 0.12 * grain + 0.12 * (sh[x] - 0.5) + 0.03 * (plankIndex % 3);
            if (inPlank < 3 || inPlank > plank - 3) tone *= 0.55;  // the seam between planks
            out[x] = cv::Vec3b(cv::saturate_cast<uchar>(70 * tone), cv::saturate_cast<uchar>(118 * tone),
                               cv::saturate_cast<uchar>(168 * tone));
        }
    }
    return wood;
}

// Draws `card` into `frame` with the homography `cardToFrame`, antialiased at its edges.
void DrawCard(cv::Mat& frame, const cv::Mat& card, const cv::Matx33d& cardToFrame) {
    cv::Mat warped, mask;
    cv::warpPerspective(card, warped, cv::Mat(cardToFrame), frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    cv::Mat ones(card.size(), CV_32F, cv::Scalar(1));
    cv::warpPerspective(ones, mask, cv::Mat(cardToFrame), frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    for (int y = 0; y < frame.rows; ++y) {
        const float* m = mask.ptr<float>(y);
        const cv::Vec3b* src = warped.ptr<cv::Vec3b>(y);
        cv::Vec3b* dst = frame.ptr<cv::Vec3b>(y);
        for (int x = 0; x < frame.cols; ++x) {
            if (m[x] <= 0) continue;
            const float a = std::min(m[x], 1.0f);
            for (int c = 0; c < 3; ++c)
                dst[x][c] = cv::saturate_cast<uchar>(dst[x][c] * (1 - a) + src[x][c] * a);
        }
    }
}

std::array<cv::Point2d, 4> Corners(const cv::Matx33d& h, cv::Size card) {
    std::array<cv::Point2d, 4> out;
    const std::array<cv::Point2d, 4> in{
        {{0, 0}, {card.width - 1.0, 0}, {card.width - 1.0, card.height - 1.0}, {0, card.height - 1.0}}};
    for (std::size_t i = 0; i < 4; ++i) {
        cv::Vec3d p = h * cv::Vec3d(in[i].x, in[i].y, 1);
        out[i] = {p[0] / p[2], p[1] / p[2]};
    }
    return out;
}

// The share of the card's area inside the frame.
double InView(const std::array<cv::Point2d, 4>& corners, cv::Size frame) {
    std::vector<cv::Point2f> quad, clipped;
    for (auto& c : corners) quad.emplace_back(float(c.x), float(c.y));
    std::vector<cv::Point2f> rect{
        {0, 0}, {float(frame.width), 0}, {float(frame.width), float(frame.height)}, {0, float(frame.height)}};
    double area = cv::contourArea(quad);
    if (area <= 0) return 0;
    double inside = cv::intersectConvexConvex(quad, rect, clipped, true);
    return std::clamp(inside / area, 0.0, 1.0);
}

struct CommandState {
    CLI::App* frames = nullptr;
    DemoFramesOptions options;
};
CommandState& State() {
    static CommandState state;
    return state;
}

// The still view: the cards in a row, a few millimetres apart, a little askew as a hand puts them down,
// under a camera 0.3 m above the row's middle.
constexpr std::size_t kMaxStillCards = 4;
constexpr CameraKey kStillCamera{0, 0.30, 0.30, 0.30, 4, 0};

CardOnTable StillPlace(std::size_t index, std::size_t count) {
    const double spacing = kCardWidth + 0.007;
    const double x = kStillCamera.x + (double(index) - double(count - 1) / 2) * spacing;
    return {x, kStillCamera.y, index % 2 ? -3.0 : 4.0};
}

}  // namespace

bool WriteDemoFrames(const DemoFramesOptions& options, std::string& error) {
    const std::size_t maxCards = options.still ? kMaxStillCards : kPlaces.size();
    if (options.count < 2 || options.width < 16 || options.height < 16 || options.cards.empty() ||
        options.cards.size() > maxCards) {
        error = fmt::format("frames: need at least 2 frames of 16x16 and 1 to {} cards", maxCards);
        return false;
    }
    std::vector<cv::Mat> cards;
    for (const auto& name : options.cards) {
        std::string path = (fs::path(options.cardsFolder) / (name + ".png")).string();
        cv::Mat card = platform::vision::ReadImageFile(path);
        if (card.empty()) {
            error = fmt::format("frames: the card image {} cannot be read", path);
            return false;
        }
        // Seen from a hand's height a card spans about half the frame: halve it first so that the warp
        // samples it without aliasing.
        cv::resize(card, card, {}, 0.5, 0.5, cv::INTER_AREA);
        cards.push_back(card);
    }
    std::error_code ec;
    fs::create_directories(options.outFolder, ec);
    if (!fs::is_directory(options.outFolder, ec)) {
        error = fmt::format("frames: cannot make the folder {}", options.outFolder);
        return false;
    }

    cv::RNG rng(0x51ab1e);
    const cv::Mat table = TableTexture(rng);
    const cv::Size size(options.width, options.height);
    const cv::Matx33d texelToTable(kTexelMetres, 0, 0, 0, kTexelMetres, 0, 0, 0, 1);
    nlohmann::json truth = nlohmann::json::array();
    for (int i = 0; i < options.count; ++i) {
        const CameraKey key = options.still ? kStillCamera : CameraAt(double(i) / (options.count - 1));
        const cv::Matx33d toFrame = TableToFrame(key, size);
        cv::Mat frame;
        cv::warpPerspective(table, frame, cv::Mat(toFrame * texelToTable), size, cv::INTER_LINEAR,
                            cv::BORDER_REFLECT_101);
        nlohmann::json seen = nlohmann::json::array();
        for (std::size_t c = 0; c < cards.size(); ++c) {
            const CardOnTable place = options.still ? StillPlace(c, cards.size()) : kPlaces[c];
            const cv::Matx33d cardToFrame = toFrame * CardToTable(place, cards[c].size());
            auto corners = Corners(cardToFrame, cards[c].size());
            double inView = InView(corners, size);
            if (inView <= 0) continue;
            DrawCard(frame, cards[c], cardToFrame);
            // Corners in the original card image's terms: the same points, the image was only halved.
            nlohmann::json quad = nlohmann::json::array();
            for (auto& p : corners)
                quad.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100});
            seen.push_back({{"name", options.cards[c]},
                            {"inView", std::round(inView * 1000) / 1000},
                            {"corners", quad}});
        }
        // A hand-held camera: light that changes a little, a soft lens, sensor noise.
        const double light = 0.95 + 0.06 * std::sin(i * 0.21);
        frame.convertTo(frame, -1, light, 0);
        cv::GaussianBlur(frame, frame, {3, 3}, 0.6);
        cv::Mat noise(size, CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, 2.5);
        cv::Mat noisy;
        frame.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(frame, CV_8UC3);

        const std::string name = fmt::format("frame_{:03}.jpg", i);
        std::vector<std::byte> bytes = platform::vision::EncodeJpeg(frame, options.jpegQuality);
        if (bytes.empty() || !engine::WriteFileAtomic(fs::path(options.outFolder) / name, bytes)) {
            error = fmt::format("frames: cannot write {}/{}", options.outFolder, name);
            return false;
        }
        truth.push_back({{"frame", name}, {"cards", seen}});
    }
    if (!engine::WriteFileAtomic(fs::path(options.outFolder) / "truth.json", truth.dump(1) + "\n")) {
        error = fmt::format("frames: cannot write {}/truth.json", options.outFolder);
        return false;
    }
    return true;
}

void AddFramesCommand(CLI::App& app) {
    auto& s = State();
    CLI::App* dataset = nullptr;
    try {
        dataset = app.get_subcommand("dataset");
    } catch (const CLI::Error&) {
        dataset = app.add_subcommand("dataset", "Image-target dataset pairs");
    }
    s.options.cardsFolder = engine::Paths::AssetsPath() + "/store/cards";
    s.options.outFolder = engine::Paths::AssetsPath() + "/demo/frames";
    s.frames = dataset->add_subcommand("frames", "Render the demo camera frames from the demo card images");
    s.frames->add_option("--cards", s.options.cardsFolder, "Folder of the card images (NAME.png)")
        ->capture_default_str();
    s.frames->add_option("--out", s.options.outFolder, "Folder the frames are written to")
        ->capture_default_str();
    s.frames->add_option("--count", s.options.count, "Number of frames")->capture_default_str();
    s.frames->add_option("--card", s.options.cards, "A card shown, by its image's NAME (repeat for more)")
        ->capture_default_str();
    s.frames->add_flag("--still", s.options.still,
                       "Cards side by side under a camera held still, instead of the drifting camera");
}

int RunFramesCommand() {
    auto& s = State();
    if (!s.frames || !*s.frames) return -1;
    std::string error;
    if (!WriteDemoFrames(s.options, error)) {
        fmt::print(stderr, "quorrel dataset {}\n", error);
        return 1;
    }
    fmt::print("Wrote {} frames and truth.json to {}\n", s.options.count, s.options.outFolder);
    return 0;
}

}  // namespace quorrel
