#include "platform/tracking/vision/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "engine/log/Log.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/Detector.h"
#include "platform/tracking/vision/FrameTracker.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/Pose.h"

namespace platform::vision {
namespace {

// Below this share of its first points a tracked target is reported as limited.
constexpr float kLimitedQuality = 0.6f;
// How often (frames) a tracked target is realigned with its own picture.
constexpr int kRefineEvery = 8;
constexpr double kDefaultFieldOfView = 60;

struct Target {
    std::string dataSet, name;
    float width = 0, height = 0;  // printed
    std::shared_ptr<const CardFeatures> features;
    TargetTemplate tmpl;
};

struct Found {
    std::shared_ptr<const Target> target;
    FrameTracker tracker;
    TrackingStatus status = TrackingStatus::NoPose;
    double lostAt = 0;  // when it left the view (extended tracking)
    std::array<cv::Point2f, 4> corners{};
    std::optional<Pose> pose;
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

struct Recognizer::State {
    std::vector<std::shared_ptr<const Target>> targets;
    Detector detector;
    bool dirty = false;
    std::vector<Found> found;
    FlowPyramid previous, current;
    Intrinsics intrinsics;
    RecognizerOptions options;
    std::uint64_t frames = 0;
    bool warnedFrame = false;
};

Recognizer::Recognizer() : state_(std::make_unique<State>()) {}
Recognizer::~Recognizer() = default;

bool Recognizer::AddDataSet(const std::string& dataSet, const std::vector<TargetDefinition>& targets,
                            std::string& error) {
    RemoveDataSet(dataSet);
    std::vector<std::string> problems;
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
        if (!def.features.empty()) {
            std::string why;
            auto stored = CardFeatures::Deserialize(def.features, why);
            if (stored && stored->width == working.cols && stored->height == working.rows)
                t->features = std::make_shared<CardFeatures>(std::move(*stored));
            else
                engine::Log::Warningf(
                    "Target '{}' of dataset '{}': its stored features do not fit its image ({}); "
                    "they are computed again",
                    def.name, dataSet, stored ? "another working size" : why);
        }
        if (!t->features) t->features = std::make_shared<CardFeatures>(ComputeCardFeatures(image));
        if (t->features->features.keypoints.size() < 20) {
            problems.push_back(
                fmt::format("target '{}' of dataset '{}' has too few features to be recognised ({})",
                            def.name, dataSet, t->features->features.keypoints.size()));
            continue;
        }
        t->tmpl = MakeTemplate(working);
        state_->targets.push_back(std::move(t));
    }
    state_->dirty = true;
    if (problems.empty()) return true;
    error = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) error += "; " + problems[i];
    return false;
}

void Recognizer::RemoveDataSet(const std::string& dataSet) {
    auto& s = *state_;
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
        std::vector<std::shared_ptr<const CardFeatures>> features;
        for (auto& t : s.targets) features.push_back(t->features);
        s.detector.SetTargets(std::move(features));
        s.dirty = false;
    }
    const Intrinsics in = s.intrinsics.valid()
                              ? s.intrinsics.ScaledTo(grey.cols, grey.rows)
                              : Intrinsics::FromFieldOfView(grey.cols, grey.rows, kDefaultFieldOfView);
    const auto& o = s.options;
    if (!o.trackBetweenFrames) s.found.clear();

    // Follow what was found, then let go of what is gone.
    FlowPyramid& current = s.current;
    bool tracking = std::any_of(s.found.begin(), s.found.end(), [](auto& f) { return Visible(f.status); });
    bool sameSize = !s.previous.empty() && s.previous.images[0].size() == grey.size();
    if (tracking) BuildFlowPyramid(grey, kTrackLevels, current);
    for (auto& f : s.found) {
        if (!Visible(f.status)) continue;
        bool kept = sameSize && f.tracker.Track(s.previous, current, grey);
        if (kept && f.tracker.framesTracked() % kRefineEvery == 0) {
            cv::Matx33d h = f.tracker.homography();
            if (RefineHomography(grey, f.target->tmpl, h))
                f.tracker.Start(grey, h, cv::Size(f.target->features->width, f.target->features->height));
        }
        if (kept) {
            f.status =
                f.tracker.quality() < kLimitedQuality ? TrackingStatus::Limited : TrackingStatus::Tracked;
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

    // Look for new targets: always while none is in view, else every few frames.
    int visible =
        int(std::count_if(s.found.begin(), s.found.end(), [](auto& f) { return Visible(f.status); }));
    int room = o.maxSimultaneous - visible;
    if (room > 0 && s.detector.targetCount() > 0 && (visible == 0 || s.frames % o.detectEveryNFrames == 0)) {
        // Many targets in view at once share the frame's features: look at more of them.
        FeatureOptions fo = FrameFeatureOptions();
        fo.maxFeatures = std::clamp(fo.maxFeatures + 150 * (o.maxSimultaneous - 1), fo.maxFeatures, 3000);
        s.detector.options.candidates = std::clamp(room + 3, 4, 12);
        Features features = ExtractFeatures(grey, fo);
        std::vector<char> skip(s.targets.size(), 0);
        for (std::size_t i = 0; i < s.targets.size(); ++i)
            for (auto& f : s.found)
                if (Visible(f.status) && f.target == s.targets[i]) skip[i] = 1;
        for (auto& d : s.detector.Detect(features, grey.size(), skip, room)) {
            const auto& target = s.targets[d.target];
            cv::Matx33d h = d.homography;
            RefineHomography(grey, target->tmpl, h);
            // A target held in extended tracking comes back as a new find.
            s.found.erase(
                std::remove_if(s.found.begin(), s.found.end(), [&](auto& f) { return f.target == target; }),
                s.found.end());
            Found f;
            f.target = target;
            f.status = TrackingStatus::Detected;
            if (o.trackBetweenFrames)
                f.tracker.Start(grey, h, cv::Size(target->features->width, target->features->height));
            else
                f.tracker.SetHomography(h);
            s.found.push_back(std::move(f));
        }
        if (s.found.size() > 0 && !tracking && o.trackBetweenFrames)
            BuildFlowPyramid(grey, kTrackLevels, current);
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
