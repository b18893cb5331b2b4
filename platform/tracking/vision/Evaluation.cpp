/*
 * Scores a card finder passed in as a callback against synthetic frames whose true card and
 * corners are known. One path draws independent views, times the finder on each and sorts the
 * results into condition buckets; the other plays scripted sequences, in which a card moves over a
 * still background, to measure how soon it is found, how well it is followed and how long it
 * lingers after leaving. A third part builds cards and backgrounds from photographs for the caller
 * to feed in. Random choices come from the caller's seed, and misses enter the sequence medians as
 * huge values so that they cannot improve a result.
 */
#include "platform/tracking/vision/Evaluation.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <opencv2/imgproc.hpp>

#include "engine/storage/Files.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/CardRating.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/ViewGenerator.h"

namespace platform::vision {
namespace {

// Takes its own copy because nth_element reorders it. An even count gives the upper of the two
// middle values: {1, 2, 3, 4} yields 3. An empty list gives 0, which a reader must not take for a
// perfect result.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

namespace fs = std::filesystem;

// Photographs and illustrations on this machine that the harder evaluation makes cards and backgrounds
// of when no --photos are given: the scikit-image data images and the desktop backgrounds (the light
// one of each pair: the dark one is the same design).
constexpr const char* kSkimage = "/usr/lib/python3/dist-packages/skimage/data/";
constexpr const char* kGnome = "/usr/share/backgrounds/gnome/";
const char* const kCardPhotos[] = {"astronaut.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
                                   "camera.png",    "coins.png",   "moon.png",   "hubble_deep_field.jpg",
                                   "retina.jpg",    "ihc.png",     "page.png",   "text.png"};
const char* const kCardIllustrations[] = {"adwaita-l.webp", "grid-l.webp",     "licorice-l.webp",
                                          "pixels-l.webp",  "symbolic-l.webp", "truchet-l.webp",
                                          "vnc-l.webp",     "wood-l.webp"};
// None of these is in the card lists above, so a background never shows the picture of a card.
const char* const kBackgroundPhotos[] = {"brick.png", "grass.png", "gravel.png", "coffee.png"};

// Files that cannot be read or decoded are skipped silently, so the result may be shorter than the
// list and its indices do not match the files.
std::vector<cv::Mat> LoadPhotos(const std::vector<fs::path>& files) {
    std::vector<cv::Mat> photos;
    for (auto& f : files) {
        auto bytes = engine::ReadBytes(f);
        cv::Mat image = bytes ? vision::DecodeImage(*bytes) : cv::Mat();
        // The size test looks at the picture as loaded, before any reduction. Only the width is
        // limited afterwards: 3200x2400 becomes 1600x1200, while a 1200x3000 portrait stays as it
        // is.
        if (image.empty() || std::min(image.cols, image.rows) < 256) continue;
        if (image.cols > 1600)
            cv::resize(image, image, cv::Size(), 1600.0 / image.cols, 1600.0 / image.cols, cv::INTER_AREA);
        photos.push_back(image);
    }
    return photos;
}

std::vector<fs::path> ImagesIn(const std::string& folder) {
    std::vector<fs::path> files;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".webp") files.push_back(e.path());
    }
    // Directory order is unspecified. MakeHarderSet deals pictures out by position, so without the
    // sort the same folders could give other cards on another machine.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::optional<HarderSet> MakeHarderSet(const std::vector<std::string>& photoFolders, std::string& error) {
    HarderSet set;
    std::vector<cv::Mat> art;
    if (photoFolders.empty()) {
        std::vector<fs::path> cardFiles, backgroundFiles;
        for (const char* f : kCardPhotos) cardFiles.push_back(fs::path(kSkimage) / f);
        for (const char* f : kCardIllustrations) cardFiles.push_back(fs::path(kGnome) / f);
        for (const char* f : kBackgroundPhotos) backgroundFiles.push_back(fs::path(kSkimage) / f);
        art = LoadPhotos(cardFiles);
        set.backgrounds = LoadPhotos(backgroundFiles);
    } else {
        // Alternate images of the folders become card art and backgrounds.
        std::vector<fs::path> files;
        for (auto& folder : photoFolders)
            for (auto& f : ImagesIn(folder)) files.push_back(f);
        auto photos = LoadPhotos(files);
        // Even positions become card art, odd ones backgrounds. The positions are those after
        // loading, so a rejected file does not upset the alternation: five usable pictures give
        // three for cards and two for backgrounds.
        for (std::size_t i = 0; i < photos.size(); ++i) (i % 2 ? set.backgrounds : art).push_back(photos[i]);
    }
    if (art.size() < 2 || set.backgrounds.empty()) {
        error = fmt::format(
            "the harder views need photographs (python3-skimage and gnome-backgrounds, or folders of them): "
            "found {} for cards and {} for backgrounds",
            art.size(), set.backgrounds.size());
        return std::nullopt;
    }
    // Each picture cut in two makes two cards; the cards share a series' border, title band and logo. A
    // card the dataset build rates poorly (a plain illustration) is left out, as its author would be
    // told to.
    const cv::Mat plain = SeriesCard(cv::Mat(), "");
    // The series design without a picture is the second member of the rated pair below. Its
    // features are the same for every card, so they are computed once, outside the loop.
    const CardFeatures plainFeatures = ComputeCardFeatures(plain);
    for (const cv::Mat& p : art)
        for (int half = 0; half < 2; ++half) {
            // Integer halves: a picture 301 wide gives columns 0-149 and 150-299, and the last
            // column is dropped. Both rectangles therefore stay inside the picture.
            cv::Mat part = p(cv::Rect(half * p.cols / 2, 0, p.cols / 2, p.rows));
            // Kept and left-out cards are both counted, so the number moves on after a rejection
            // and no two cards carry the same title.
            cv::Mat card = SeriesCard(part, fmt::format("CARD {}", set.cards.size() + set.leftOut));
            auto ratings =
                RateDataSet({"card", "series"}, {card, plain}, {ComputeCardFeatures(card), plainFeatures});
            // Entry 0 is the card and entry 1 the plain design, in the order they were passed.
            if (ratings[0].score < kMinHarderCardScore) {
                ++set.leftOut;
                continue;
            }
            set.cards.push_back(card);
        }
    return set;
}

// A view with a card can count as both found and wrong, when the finder reports the right card and
// another one as well. Recall is taken over the eligible views only, the false rate over the
// frames without a card.
EvalSummary Evaluate(const std::vector<cv::Mat>& cards, const CardFinder& finder, int frames,
                     std::uint64_t seed, const ViewOptions& options) {
    EvalSummary s;
    ViewGenerator generator(seed, options);
    // The order is fixed by the indices used in `count`: 0-2 area, 3-5 tilt, 6-8 occlusion, 9-11
    // sharpness, 12 glare. Inserting a name means renumbering there.
    s.conditions = {{"area 5-10%"},     {"area 10-25%"}, {"area 25-100%"}, {"tilt 0-30"},
                    {"tilt 30-50"},     {"tilt 50-60"},  {"no occlusion"}, {"occlusion 1-15%"},
                    {"occlusion 15%+"}, {"sharp"},       {"blurred"},      {"motion blur"},
                    {"glare"}};
    // Puts a view in one bucket of each of the four groups, and in the glare bucket if it applies.
    // A sharp view with area 0.12, tilt 50 and no occlusion adds to 1, 4, 6 and 9. Motion blur
    // takes precedence over plain blur when a view has both.
    auto count = [&](const GeneratedView& v, bool found) {
        auto add = [&](int i) { ++s.conditions[i].views, s.conditions[i].found += found ? 1 : 0; };
        add(v.visibleArea < 0.10 ? 0 : v.visibleArea < 0.25 ? 1 : 2);
        add(v.tiltDegrees < 30 ? 3 : v.tiltDegrees <= 50 ? 4 : 5);
        add(v.occlusion < 0.01 ? 6 : v.occlusion < 0.15 ? 7 : 8);
        add(v.motionBlur > 0 ? 11 : v.blurSigma > 0 ? 10 : 9);
        if (v.glare) add(12);
    };
    std::vector<double> ms, errors;
    for (int i = 0; i < frames; ++i) {
        GeneratedView v = generator.Next(cards);
        // The clock surrounds the finder alone; generating the view is not part of the time.
        auto start = std::chrono::steady_clock::now();
        auto found = finder(v.frame);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++s.frames;
        // A negative card marks a frame without one. It must leave the loop here, because the
        // condition counts and corner errors below are for card views only.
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
        count(v, right != found.end());
        if (right == found.end()) continue;
        ++s.foundAny;
        if (eligible) ++s.found;
        double e = 0;
        // Corners are compared index by index, so the finder must return them in the order of the
        // true ones. A quad in the right place but turned by one corner scores a large error.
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

namespace {

// The path of one card through a sequence, frame by frame (centre; `inView` false where it is away).
struct Step {
    cv::Point2f centre;
    // `entering`, `moveStart` and `leaving` are set only on the first frame of their phase;
    // EvaluateSequences starts its counts from them.
    bool inView = true, entering = false, moveStart = false, leaving = false;
    bool hand = false;
};

std::vector<Step> SequencePath(cv::RNG& rng, cv::Size frame) {
    std::vector<Step> path;
    const float w = float(frame.width), h = float(frame.height);
    cv::Point2f rest(w * rng.uniform(0.35f, 0.65f), h * rng.uniform(0.4f, 0.6f));
    // Enters from the left edge, 12 px a frame.
    cv::Point2f from(-w * 0.25f, rest.y);
    bool first = true;
    // On a frame 640 wide with the rest at x = 320, the centre runs from -160 in 40 steps. The
    // first of these frames may show little or nothing of the card.
    for (cv::Point2f p = from; p.x < rest.x; p.x += 12) {
        Step st{p};
        st.entering = first;
        first = false;
        path.push_back(st);
    }
    for (int i = 0; i < 10; ++i) path.push_back({rest});
    // A fast move: 45 px a frame for 5 frames, then still again.
    float dir = rest.x < w / 2 ? 1.f : -1.f;
    // The move goes towards the farther side, 225 px in all. From x = 224 in a frame 640 wide it
    // ends at 449.
    cv::Point2f p = rest;
    for (int i = 0; i < 5; ++i) {
        p.x += dir * 45;
        Step st{p};
        st.moveStart = i == 0;
        path.push_back(st);
    }
    for (int i = 0; i < 10; ++i) path.push_back({p});
    // A hand over part of it for 8 frames.
    for (int i = 0; i < 8; ++i) {
        Step st{p};
        st.hand = true;
        path.push_back(st);
    }
    for (int i = 0; i < 5; ++i) path.push_back({p});
    // Lifted off the table: gone over the still background for 15 frames.
    for (int i = 0; i < 15; ++i) {
        Step st{p};
        // The centre stays at `p` while the card is away, so the speed worked out from successive
        // centres is 0 and neither leaving nor returning adds motion blur.
        st.inView = false;
        st.leaving = i == 0;
        path.push_back(st);
    }
    // Back again, where it was.
    for (int i = 0; i < 12; ++i) {
        Step st{p};
        st.entering = i == 0;
        path.push_back(st);
    }
    return path;
}

}  // namespace

// Plays the script of SequencePath for a randomly chosen card, size and pose per sequence, and
// gives the frames to the finder in order at 30 a second. Time restarts at 0 with each sequence,
// which is why `reset` runs first.
SequenceSummary EvaluateSequences(const std::vector<cv::Mat>& cards, const std::function<void()>& reset,
                                  const SequenceFinder& finder, int sequences, std::uint64_t seed,
                                  const ViewOptions& options) {
    SequenceSummary s;
    if (cards.empty()) return s;
    cv::RNG rng(seed ? seed : 1);
    // Backgrounds come from a generator of their own, so drawing them does not shift the random
    // numbers that choose the card, its pose and its path.
    ViewGenerator backgrounds(seed ^ 0x5EC, options);
    const cv::Size size(options.width, options.height);
    for (int q = 0; q < sequences; ++q) {
        if (reset) reset();
        ++s.sequences;
        const int card = rng.uniform(0, int(cards.size()));
        const cv::Mat background = backgrounds.Background();
        CardPlacement place;
        place.area = rng.uniform(0.1, 0.3);
        place.rotationDegrees = rng.uniform(-30.0, 30.0);
        place.tiltDegrees = rng.uniform(0.0, 40.0);
        place.tiltAxisDegrees = rng.uniform(0.0, 180.0);
        const double handFrom = rng.uniform(0.0, 360.0);
        auto path = SequencePath(rng, size);
        int entryAt = -1, leftAt = -1, moveAt = -1;
        double seconds = 0;
        for (std::size_t i = 0; i < path.size(); ++i, seconds += 1.0 / 30) {
            const Step& st = path[i];
            cv::Mat frame = background.clone();
            std::array<cv::Point2f, 4> truth{};
            double visible = 0;
            if (st.inView) {
                place.centre = st.centre;
                truth = PlaceCard(cards[card].size(), size, place, options.fieldOfViewDegrees);
                DrawCard(frame, cards[card], truth);
                std::vector<cv::Point2f> quad(truth.begin(), truth.end()), clipped;
                std::vector<cv::Point2f> f{{0, 0},
                                           {float(size.width), 0},
                                           {float(size.width), float(size.height)},
                                           {0, float(size.height)}};
                // The share of the card's quad that lies inside the frame. The hand is not
                // subtracted, so frames with the hand still count as showing the card.
                visible = std::max(0.f, cv::intersectConvexConvex(quad, f, clipped)) / QuadArea(truth);
                if (st.hand) {
                    // Restarted from the same seed on each frame, so the hand is drawn from the
                    // same random numbers in all its frames and does not flicker.
                    cv::RNG handRng(seed + q);
                    cv::Point2f centre(0, 0);
                    for (auto& c : truth) centre += c * 0.25f;
                    DrawHand(frame, centre, handFrom, std::sqrt(QuadArea(truth)) * 0.35, handRng);
                }
            }
            // Centre movement in pixels since the frame before. The fast move gives 45 and a blur
            // argument of 15; the entry at 12 stays below the limit and remains sharp.
            double speed = i > 0 ? cv::norm(st.centre - path[i - 1].centre) : 0;
            if (speed > 20) MotionBlur(frame, speed / 3, 0);
            auto found = finder(frame, seconds);
            ++s.frames;
            bool right = false;
            std::array<cv::Point2f, 4> at{};
            for (auto& f : found) {
                if (st.inView && f.card == card)
                    right = true, at = f.corners;
                else if (!st.inView || f.card != card)
                    ++s.wrongFrames;
            }
            if (st.entering) entryAt = int(i);
            if (st.leaving) leftAt = int(i);
            if (st.moveStart) moveAt = int(i);
            // A card less than about two thirds in view, as at the start of the entry, is not held
            // against the finder.
            if (st.inView && visible > 0.6) {
                ++s.cardFrames;
                if (right) ++s.foundFrames;
            }
            // The count starts where the path starts, including frames in which the card is still
            // outside, and a find on the entry frame gives 0. Clearing `entryAt` keeps later finds
            // from being recorded again.
            if (entryAt >= 0 && st.inView && right && visible > 0.0) {
                s.framesToFirst.push_back(int(i) - entryAt);
                entryAt = -1;
            }
            if (!st.inView) {
                ++s.emptyFrames;
                bool reported = !found.empty();
                if (reported) ++s.ghostFrames;
                // The first empty frame without a report ends the count; 0 means the card was
                // dropped at once. Reports after that still add to `ghostFrames`.
                if (leftAt >= 0 && !reported) {
                    s.ghostSurvives.push_back(int(i) - leftAt);
                    leftAt = -1;
                }
            }
            // Three frames after the first displaced one is the fourth of the five moving frames,
            // so the error is taken during the move. A miss is recorded as 1e9 and sorts behind
            // every real error.
            if (moveAt >= 0 && int(i) == moveAt + 3) {
                double e = 1e9;
                if (right) {
                    e = 0;
                    for (int k = 0; k < 4; ++k) e += cv::norm(at[k] - truth[k]) / 4;
                }
                s.errorAfterMove.push_back(e);
                moveAt = -1;
            }
        }
        if (entryAt >= 0) s.framesToFirst.push_back(-1);
        // Still reported on every empty frame. The 15 is the length of the absence in SequencePath
        // and must change with it.
        if (leftAt >= 0) s.ghostSurvives.push_back(15);
    }
    std::vector<double> first, error;
    // The -1 of an entry never found would sort as the fastest, so it becomes 1e9 for the median.
    for (int f : s.framesToFirst) first.push_back(f < 0 ? 1e9 : f);
    s.medianFramesToFirst = Median(first);
    for (int g : s.ghostSurvives) s.worstGhost = std::max(s.worstGhost, double(g));
    s.medianErrorAfterMove = Median(s.errorAfterMove);
    return s;
}

}  // namespace platform::vision
