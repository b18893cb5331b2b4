#pragma once
// The card recogniser: finds the targets of the added datasets in camera frames, tracks them from frame
// to frame and reports their statuses and poses. Detection runs an index over every target's features
// (TargetIndex.h); once a target is found it is followed cheaply (FrameTracker.h) and detection only
// runs every few frames to pick up new ones.
//
// Statuses: Detected on the first frame a target is found, Tracked while it is followed, Limited while
// the tracking quality is low, ExtendedTracked for `extendedHoldSeconds` after it leaves the view when
// `extendedTracking` is on, then NoPose (not returned).
#include <array>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/TrackingTypes.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/Intrinsics.h"

namespace platform::vision {

struct RecognizedTarget {
    std::string dataSet, name;
    TrackingStatus status = TrackingStatus::NoPose;
    std::array<cv::Point2f, 4> corners;  // frame pixels: top-left, top-right, bottom-right, bottom-left
    // The target in camera space, in its printed size's units. Engine axes (left-handed, y up, z forward
    // from the camera); the target's own axes: x along its width to the right, z along its height
    // towards its top edge, y out of its printed face.
    Pose pose;
};

inline constexpr int kDefaultDetectEveryNFrames = 5;

struct RecognizerOptions {
    int maxSimultaneous = 1;           // the simultaneous-target hint
    bool extendedTracking = false;     // set while the positional device tracker runs
    double extendedHoldSeconds = 1.0;  // ExtendedTracked hold after the target leaves the view
    // While at least one target is tracked, new ones are looked for this often (frames), so that a frame
    // with tracked targets mostly costs tracking alone; a new card is still found within a sixth of a
    // second at 30 frames a second.
    int detectEveryNFrames = kDefaultDetectEveryNFrames;
    bool trackBetweenFrames = true;  // false: every frame is a new one (detection only)
    // While targets are tracked, the scheduled look for new ones runs on a thread of its own over a copy
    // of the frame, and the next frame takes up what it found (waiting for it if need be), placing it
    // again on that frame: a tracked frame costs tracking alone on the calling thread, and the results
    // are still the same frame for frame. Off: the look runs inside Process.
    bool detectOnWorker = false;
};

// A dataset's targets made ready to be recognised: pictures decoded, features, templates and the cells
// its cards share. The slow part of adding a dataset, and safe on any thread.
class PreparedDataSet;
struct PreparedResult {
    std::shared_ptr<const PreparedDataSet> prepared;
    std::string error;  // targets that cannot be used (the others are prepared)
};

// The features of a dataset's cards (images: grey, BGR or BGRA), spent mostly where each card differs
// from the others of its dataset; what `quorrel dataset build` stores and the recogniser accepts.
std::vector<CardFeatures> ComputeDataSetFeatures(const std::vector<cv::Mat>& images);

class Recognizer {
  public:
    Recognizer();
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // Adds a dataset's targets (features from the .dat, or computed from the PNG when absent). False with
    // `error` when a target cannot be used (the others are still added). Adding a dataset name again
    // replaces it.
    bool AddDataSet(const std::string& dataSet, const std::vector<TargetDefinition>& targets,
                    std::string& error);
    void RemoveDataSet(const std::string& dataSet);
    // AddDataSet in two steps: Prepare on any thread, then AddPrepared (quick) on the recogniser's.
    static PreparedResult Prepare(const std::string& dataSet, const std::vector<TargetDefinition>& targets);
    void AddPrepared(const PreparedDataSet& prepared);
    void SetIntrinsics(const Intrinsics& intrinsics);
    void SetOptions(const RecognizerOptions& options);
    const RecognizerOptions& options() const;

    // One camera frame (8-bit grey, BGR or BGRA, any size), at time `seconds` (monotonic). Returns every
    // target with a status other than NoPose. Not thread-safe: call from one thread at a time.
    std::vector<RecognizedTarget> Process(const cv::Mat& frame, double seconds);
    void Reset();  // forget every found target (a new camera, a pause)

    std::size_t targetCount() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::vision
