#include "platform/tracking/vision/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <opencv2/imgproc.hpp>

#include "engine/log/Log.h"
#include "platform/tracking/vision/Appearance.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/Detector.h"
#include "platform/tracking/vision/FrameTracker.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/Pose.h"
#include "platform/tracking/vision/ViewGenerator.h"

namespace platform::vision {
namespace {

// Below this share of its first points a tracked target is reported as limited.
constexpr float kLimitedQuality = 0.6f;
// How often (frames) a tracked target is realigned with its own picture.
constexpr int kRefineEvery = 4;
// The share of a target's own cells that must agree with the frame (Appearance.h): a find below
// kFindLook is not reported; a tracked target below kLimitedLook is limited, and after kLostAfter frames
// in a row below kLostLook it is lost.
constexpr double kFindLook = 0.5;
constexpr double kLimitedLook = 0.5;
constexpr double kLostLook = 0.3;
constexpr int kLostAfter = 2;
// A fresh find replaces a tracked target's pose when its look agrees better by this much.
constexpr double kBetterLook = 0.05;
constexpr double kDefaultFieldOfView = 60;
// Stored features with less of them on the card's own parts than this were found without knowing what
// the card shares with the others of its dataset: they are found again.
constexpr double kMinOwnShare = 0.5;

struct Target {
    std::string dataSet, name;
    float width = 0, height = 0;  // printed
    std::shared_ptr<const CardFeatures> features;
    TargetTemplate tmpl;
    TargetLook look;
    std::vector<char> shared;  // per keypoint: in a cell the card shares with another of its dataset
};

struct Found {
    std::shared_ptr<const Target> target;
    FrameTracker tracker;
    TrackingStatus status = TrackingStatus::NoPose;
    double lostAt = 0;  // when it left the view (extended tracking)
    std::array<cv::Point2f, 4> corners{};
    std::optional<Pose> pose;
    double look = 1;  // the last look agreement
    int misses = 0;   // frames in a row whose look did not agree
};

bool Visible(TrackingStatus s) {
    return s == TrackingStatus::Detected || s == TrackingStatus::Tracked || s == TrackingStatus::Limited;
}

cv::Mat ImageOf(const TargetDefinition& t) {
    if (!t.png.empty()) return DecodeImage(t.png);
    if (!t.rgba.empty() && t.pixelWidth > 0 && t.pixelHeight > 0 &&
        t.rgba.size() == std::size_t(t.pixelWidth) * std::size_t(t.pixelHeight) * 4) {
        cv::Mat rgba(t.pixelHeight, t.pixelWidth, CV_8UC4, const_cast<std::uint8_t*>(t.rgba.data()));
        cv::Mat bgr;
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        return bgr;
    }
    return {};
}

}  // namespace

std::vector<CardFeatures> ComputeDataSetFeatures(const std::vector<cv::Mat>& images) {
    std::vector<TargetLook> looks;
    std::vector<cv::Mat> working;
    for (auto& image : images) {
        working.push_back(CardWorkingImage(image));
        looks.push_back(MakeLook(working.back()));
    }
    std::vector<TargetLook*> all;
    for (auto& l : looks) all.push_back(&l);
    MarkSharedCells(all);
    std::vector<CardFeatures> out;
    for (std::size_t i = 0; i < images.size(); ++i)
        out.push_back(ComputeCardFeatures(images[i], OwnMask(looks[i], working[i].size())));
    return out;
}

class PreparedDataSet {
  public:
    std::string name;
    std::vector<std::shared_ptr<const Target>> targets;
};

struct Recognizer::State {
    std::vector<std::shared_ptr<const Target>> targets;
    Detector detector;
    bool dirty = false;
    std::vector<Found> found;
    FlowPyramid previous, current;
    Intrinsics intrinsics;
    RecognizerOptions options;
    std::uint64_t frames = 0;
    bool detectNow = false;
    bool warnedFrame = false;
    // The look on the worker (RecognizerOptions::detectOnWorker), taken up by the next frame. Declared
    // last: it is waited for before the detector it reads goes.
    std::future<std::vector<Detection>> pending;
    // Waits for the look on the worker and forgets it: its target indexes are about to change.
    void DropPending() {
        if (pending.valid()) pending.get();
    }
};

Recognizer::Recognizer() : state_(std::make_unique<State>()) {}
Recognizer::~Recognizer() = default;

PreparedResult Recognizer::Prepare(const std::string& dataSet, const std::vector<TargetDefinition>& targets) {
    auto prepared = std::make_shared<PreparedDataSet>();
    prepared->name = dataSet;
    std::vector<std::string> problems;
    std::vector<std::shared_ptr<Target>> added;
    std::vector<cv::Mat> images;
    std::vector<const TargetDefinition*> defs;
    for (auto& def : targets) {
        cv::Mat image = ImageOf(def);
        if (image.empty()) {
            problems.push_back(
                fmt::format("target '{}' of dataset '{}' has no readable image", def.name, dataSet));
            continue;
        }
        auto t = std::make_shared<Target>();
        t->dataSet = dataSet;
        t->name = def.name;
        t->width = def.width > 0 ? def.width : 1.f;
        t->height = def.height > 0 ? def.height : t->width * float(image.rows) / float(image.cols);
        cv::Mat working = CardWorkingImage(image);
        t->tmpl = MakeTemplate(working);
        t->look = MakeLook(working);
        added.push_back(std::move(t));
        images.push_back(std::move(image));
        defs.push_back(&def);
    }
    // What the cards share decides where their features are spent (ComputeCardFeatures).
    std::vector<TargetLook*> looks;
    for (auto& t : added) looks.push_back(&t->look);
    MarkSharedCells(looks);
    for (std::size_t i = 0; i < added.size(); ++i) {
        auto& t = added[i];
        const TargetDefinition& def = *defs[i];
        const cv::Size working = t->tmpl.image.empty() ? cv::Size() : CardWorkingImage(images[i]).size();
        cv::Mat own = OwnMask(t->look, working);
        if (!def.features.empty()) {
            std::string why;
            auto stored = CardFeatures::Deserialize(def.features, why);
            if (stored && stored->width == working.width && stored->height == working.height &&
                OwnShare(*stored, own) >= kMinOwnShare)
                t->features = std::make_shared<CardFeatures>(std::move(*stored));
            else if (!stored || stored->width != working.width || stored->height != working.height)
                engine::Log::Warningf(
                    "Target '{}' of dataset '{}': its stored features do not fit its image ({}); "
                    "they are computed again",
                    def.name, dataSet, stored ? "another working size" : why);
        }
        if (!t->features) t->features = std::make_shared<CardFeatures>(ComputeCardFeatures(images[i], own));
    }
    for (auto& t : added) {
        if (t->features->features.keypoints.size() < 20) {
            problems.push_back(
                fmt::format("target '{}' of dataset '{}' has too few features to be recognised ({})", t->name,
                            dataSet, t->features->features.keypoints.size()));
            continue;
        }
        for (auto& k : t->features->features.keypoints) t->shared.push_back(InSharedCell(t->look, k.pt));
        prepared->targets.push_back(std::move(t));
    }
    PreparedResult result;
    result.prepared = std::move(prepared);
    for (std::size_t i = 0; i < problems.size(); ++i) result.error += (i ? "; " : "") + problems[i];
    return result;
}

void Recognizer::AddPrepared(const PreparedDataSet& prepared) {
    state_->DropPending();
    RemoveDataSet(prepared.name);
    for (auto& t : prepared.targets) state_->targets.push_back(t);
    state_->dirty = true;
}

bool Recognizer::AddDataSet(const std::string& dataSet, const std::vector<TargetDefinition>& targets,
                            std::string& error) {
    PreparedResult r = Prepare(dataSet, targets);
    AddPrepared(*r.prepared);
    if (r.error.empty()) return true;
    error = r.error;
    return false;
}

void Recognizer::RemoveDataSet(const std::string& dataSet) {
    auto& s = *state_;
    s.DropPending();
    auto gone = [&](const std::shared_ptr<const Target>& t) { return t->dataSet == dataSet; };
    std::size_t before = s.targets.size();
    s.targets.erase(std::remove_if(s.targets.begin(), s.targets.end(), gone), s.targets.end());
    s.found.erase(
        std::remove_if(s.found.begin(), s.found.end(), [&](const Found& f) { return gone(f.target); }),
        s.found.end());
    if (s.targets.size() != before) s.dirty = true;
}

void Recognizer::SetIntrinsics(const Intrinsics& intrinsics) {
    state_->intrinsics = intrinsics;
}

void Recognizer::SetOptions(const RecognizerOptions& options) {
    // A raised hint makes room for more cards now, not at the next scheduled look.
    if (options.maxSimultaneous > state_->options.maxSimultaneous) state_->detectNow = true;
    state_->options = options;
    state_->options.maxSimultaneous = std::max(0, options.maxSimultaneous);
    state_->options.detectEveryNFrames = std::max(1, options.detectEveryNFrames);
}

const RecognizerOptions& Recognizer::options() const {
    return state_->options;
}

std::size_t Recognizer::targetCount() const {
    return state_->targets.size();
}

void Recognizer::Reset() {
    state_->DropPending();
    state_->found.clear();
    state_->previous = {};
}

std::vector<RecognizedTarget> Recognizer::Process(const cv::Mat& frame, double seconds) {
    auto& s = *state_;
    std::vector<RecognizedTarget> out;
    cv::Mat grey = ToGrey(frame);
    if (grey.empty()) {
        if (!s.warnedFrame)
            engine::Log::Warning(
                "The recogniser was given a frame that is not an 8-bit grey, BGR or BGRA image");
        s.warnedFrame = true;
        return out;
    }
    ++s.frames;
    if (s.dirty) {
        s.DropPending();
        std::vector<std::shared_ptr<const CardFeatures>> features;
        std::vector<std::vector<char>> shared;
        for (auto& t : s.targets) {
            features.push_back(t->features);
            shared.push_back(t->shared);
        }
        s.detector.SetTargets(std::move(features), std::move(shared));
        s.dirty = false;
    }
    const Intrinsics in = s.intrinsics.valid()
                              ? s.intrinsics.ScaledTo(grey.cols, grey.rows)
                              : Intrinsics::FromFieldOfView(grey.cols, grey.rows, kDefaultFieldOfView);
    const auto& o = s.options;
    if (!o.trackBetweenFrames) s.found.clear();

    // Follow what was found, check that it still looks like its picture, then let go of what is gone.
    FlowPyramid& current = s.current;
    bool sameSize = !s.previous.empty() && s.previous.images[0].size() == grey.size();
    BuildFlowPyramid(grey, kTrackLevels, current);
    bool doubtful = false;  // a tracked target whose look is poor: detection may place it better
    for (auto& f : s.found) {
        if (!Visible(f.status)) continue;
        bool kept = sameSize && f.tracker.Track(s.previous, current, grey);
        if (kept && (f.tracker.framesTracked() % kRefineEvery == 0 || f.look < kLimitedLook)) {
            cv::Matx33d h = f.tracker.homography();
            if (RefineHomography(grey, f.target->tmpl, h)) f.tracker.Correct(h);
        }
        if (kept) {
            double look = LookAgreement(current, f.target->look, f.tracker.homography());
            if (look >= 0) f.look = look;
            f.misses = look >= 0 && look < kLostLook ? f.misses + 1 : 0;
            if (f.misses >= kLostAfter) kept = false;
        }
        if (kept) {
            bool poor = f.tracker.quality() < kLimitedQuality || f.look < kLimitedLook;
            f.status = poor ? TrackingStatus::Limited : TrackingStatus::Tracked;
            doubtful = doubtful || poor;
        } else {
            f.status = o.extendedTracking ? TrackingStatus::ExtendedTracked : TrackingStatus::NoPose;
            f.lostAt = seconds;
        }
    }
    s.found.erase(
        std::remove_if(s.found.begin(), s.found.end(),
                       [&](const Found& f) {
                           if (f.status == TrackingStatus::NoPose) return true;
                           return f.status == TrackingStatus::ExtendedTracked &&
                                  (!o.extendedTracking || seconds - f.lostAt > o.extendedHoldSeconds);
                       }),
        s.found.end());

    // A lowered hint lets go of the targets followed least well.
    if (std::count_if(s.found.begin(), s.found.end(), [](auto& f) { return Visible(f.status); }) >
        o.maxSimultaneous) {
        std::stable_sort(s.found.begin(), s.found.end(), [](const Found& a, const Found& b) {
            return Visible(a.status) && (!Visible(b.status) || a.tracker.quality() > b.tracker.quality());
        });
        for (int kept = 0, i = 0; i < int(s.found.size());) {
            if (Visible(s.found[i].status) && ++kept > o.maxSimultaneous)
                s.found.erase(s.found.begin() + i);
            else
                ++i;
        }
    }

    // Look for targets: always while none is in view, else on the schedule (or sooner when a tracked
    // target is in doubt). Tracked targets are looked for too: a find that agrees better with the
    // target's picture replaces a pose that has drifted.
    int visible =
        int(std::count_if(s.found.begin(), s.found.end(), [](auto& f) { return Visible(f.status); }));
    int room = o.maxSimultaneous - visible;
    // Finds of the last frame's look on the worker, placed again on this frame.
    std::vector<Detection> finds;
    if (s.pending.valid()) finds = s.pending.get();
    if ((room > 0 || doubtful) && s.detector.targetCount() > 0 &&
        (visible == 0 || doubtful || s.detectNow || s.frames % o.detectEveryNFrames == 0)) {
        s.detectNow = false;
        // Many targets in view at once share the frame's features: look at more of them.
        FeatureOptions fo = FrameFeatureOptions();
        fo.maxFeatures = std::clamp(fo.maxFeatures + 150 * (o.maxSimultaneous - 1), fo.maxFeatures, 3000);
        s.detector.options.candidates = std::clamp(room + visible + 3, 4, 12);
        if (o.detectOnWorker && visible > 0 && !doubtful && o.trackBetweenFrames) {
            // While cards are tracked, new ones are looked for on a copy of this frame off this thread.
            s.pending = std::async(
                std::launch::async, [&detector = s.detector, frame = grey.clone(), fo, n = room + visible] {
                    return detector.Detect(ExtractFeatures(frame, fo), frame.size(), {}, n);
                });
        } else {
            auto now = s.detector.Detect(ExtractFeatures(grey, fo), grey.size(), {}, room + visible);
            finds.insert(finds.end(), now.begin(), now.end());
        }
    }
    {
        for (auto& d : finds) {
            const auto& target = s.targets[d.target];
            const cv::Size working(target->features->width, target->features->height);
            cv::Matx33d h = d.homography;
            RefineHomography(grey, target->tmpl, h);
            // Judged against the other cards laid out as this one: the find must look like this card more
            // than like any of them.
            std::vector<const TargetLook*> rivals;
            for (auto& other : s.targets)
                if (other != target && other->dataSet == target->dataSet && !other->look.empty() &&
                    other->look.cols == target->look.cols && other->look.rows == target->look.rows)
                    rivals.push_back(&other->look);
            double look = LookAgreement(current, target->look, h, rivals);
            // Too little of the card's own picture in view to say which card it is (a card entering
            // with only its series' border showing): not yet.
            if (look < kFindLook && (look >= 0 || HasOwnCells(target->look))) continue;
            auto same =
                std::find_if(s.found.begin(), s.found.end(), [&](auto& f) { return f.target == target; });
            if (same != s.found.end() && Visible(same->status)) {
                if (look >= 0 && look < same->look + kBetterLook && same->status != TrackingStatus::Limited)
                    continue;
                if (o.trackBetweenFrames)
                    same->tracker.Start(grey, h, working);
                else
                    same->tracker.SetHomography(h);
                same->look = look >= 0 ? look : same->look;
                same->misses = 0;
                same->status = TrackingStatus::Tracked;
                continue;
            }
            if (room <= 0) continue;
            // One place shows one card: a find over a tracked card is that card seen wrongly.
            auto quad = ProjectCorners(h, working);
            bool covered = std::any_of(s.found.begin(), s.found.end(), [&](const Found& f) {
                if (!Visible(f.status)) return false;
                auto other = ProjectCorners(f.tracker.homography(),
                                            cv::Size(f.target->features->width, f.target->features->height));
                std::vector<cv::Point2f> p(quad.begin(), quad.end()), q(other.begin(), other.end()), both;
                double inter = std::max(0.f, cv::intersectConvexConvex(p, q, both));
                return inter > 0.3 * std::min(QuadArea(quad), QuadArea(other));
            });
            if (covered) continue;
            // A target held in extended tracking comes back as a new find.
            s.found.erase(
                std::remove_if(s.found.begin(), s.found.end(), [&](auto& f) { return f.target == target; }),
                s.found.end());
            Found f;
            f.target = target;
            f.status = TrackingStatus::Detected;
            f.look = look >= 0 ? look : 1;
            if (o.trackBetweenFrames)
                f.tracker.Start(grey, h, working);
            else
                f.tracker.SetHomography(h);
            s.found.push_back(std::move(f));
            --room;
        }
    }
    // The pyramids swap roles; the old one's memory is reused for the next frame.
    bool keep = std::any_of(s.found.begin(), s.found.end(), [](auto& f) { return Visible(f.status); });
    if (keep)
        std::swap(s.previous, s.current);
    else
        s.previous.images.clear();

    for (auto& f : s.found) {
        if (Visible(f.status)) {
            f.corners = ProjectCorners(f.tracker.homography(),
                                       cv::Size(f.target->features->width, f.target->features->height));
            if (auto p = PoseFromCorners(f.corners, f.target->width, f.target->height, in)) f.pose = p;
        }
        RecognizedTarget r;
        r.dataSet = f.target->dataSet;
        r.name = f.target->name;
        r.status = f.status;
        r.corners = f.corners;
        r.pose = f.pose.value_or(Pose{});
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace platform::vision
