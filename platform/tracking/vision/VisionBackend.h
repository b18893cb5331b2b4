#pragma once
// The recognising backend of the tracking stand-in: camera frames from a CameraSource, the targets of
// the active datasets found in them by the Recognizer.
//
//   auto& ar = platform::TrackingController::Of(engine);
//   ar.SetBackend(std::make_unique<platform::vision::VisionBackend>(engine, options));
//
// Frames are paced by the camera's own clock, which runs while the controller asks for frames (engine
// frames' unscaled time; a pause or a disabled camera stops it): a recorded source plays at its rate,
// a device at its own. ProcessFrame returns false when no new frame was recognised, so the controller
// reports nothing that engine frame. After the last frame of a recorded source one more report has every
// target at no pose (the camera has gone dark); then there is nothing more to report.
//
// With `worker` the source is read and recognised on a thread of the backend's own; each result is
// delivered by the first ProcessFrame after it is ready, on the calling (main) thread, and the next frame
// is asked for then. Without it everything happens inside ProcessFrame, which makes results exact on the
// engine's manual clock. Either way the recogniser's datasets, hint and extended tracking follow what the
// controller hands over: the targets listed in ProcessFrame are those of the active datasets, the hint
// and the positional device tracker are read from the engine's TrackingController.
//
// With `loadInBackground` a dataset that becomes active is prepared (its pictures decoded, its features
// found) on a thread of its own and handed to the recogniser when ready, so the main thread never waits
// for it; a recorded source's clock stands still meanwhile (every recorded frame is recognised with the
// datasets that were active when it came due), a device goes on and finds the dataset's cards once it is
// ready. Without it the dataset is prepared inside ProcessFrame.
//
// A source that cannot be opened is logged once; the backend then reports nothing, and the session goes
// on without recognition.
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture.h"
#include "platform/tracking/TrackingBackend.h"
#include "platform/tracking/vision/CameraCalibration.h"
#include "platform/tracking/vision/CameraSource.h"
#include "platform/tracking/vision/Recognizer.h"

namespace engine {
class Engine;
}

namespace platform::vision {

struct VisionBackendOptions {
    std::string source;           // a source text (CameraSource.h)
    std::string calibrationFile;  // "" → the field of view
    double fieldOfView = 60;      // horizontal, degrees
    double imagesPerSecond = 30;  // the pace of image files
    bool worker = false;
    int detectEveryNFrames = kDefaultDetectEveryNFrames;  // while something is tracked (RecognizerOptions)
    bool detectOnWorker = false;                          // RecognizerOptions::detectOnWorker
    bool loadInBackground = false;
};

// A run of consecutive recognised frames that found the same cards.
struct FrameSpan {
    int first = 0, last = 0;         // frame indexes in the source
    std::vector<std::string> names;  // the cards found in every frame of the span, sorted
};

class VisionBackend : public TrackingBackend {
  public:
    VisionBackend(engine::Engine& engine, VisionBackendOptions options);
    ~VisionBackend() override;
    VisionBackend(const VisionBackend&) = delete;
    VisionBackend& operator=(const VisionBackend&) = delete;

    bool ProcessFrame(std::vector<TargetObservation>& targets, std::optional<Pose>& cameraPose) override;

    bool hasSource() const { return source_ != nullptr; }
    // A camera device rather than a recording.
    bool isLive() const { return source_ && source_->kind() == CameraSourceKind::Device; }
    // The source's pace (0 for a device) and length (-1 when unknown).
    double framesPerSecond() const { return source_ ? source_->framesPerSecond() : 0; }
    int frameCount() const { return source_ ? source_->frameCount() : -1; }
    // A dataset is being prepared in the background.
    bool loading() const { return !loading_.empty(); }
    // The source has no more frames and its dark report has been given.
    bool finished() const { return finished_; }
    const VisionBackendOptions& options() const { return options_; }
    // Frames recognised and delivered so far, and the last of them.
    int framesDelivered() const { return delivered_; }
    int lastFrameIndex() const { return lastIndex_; }
    const std::string& lastFrameName() const { return lastName_; }
    // Which cards were found over the frames delivered so far ("found": detected, tracked or limited).
    const std::vector<FrameSpan>& spans() const { return spans_; }
    // "frames 12-57: Tyrannosaurus", one line per span; "(no card)" for spans without one.
    std::vector<std::string> SpanLines() const;

    // The last delivered frame as a picture (RGBA), changed in the same engine frame as the cards found
    // in it. The AR camera (the tracking camera's object, when it has a Camera) draws it as its
    // background, with its field of view matched to the part of the picture it shows.
    const std::shared_ptr<engine::Texture>& picture() const { return picture_; }

    // Each delivered frame, on the main thread, before the targets are reported.
    std::function<void(const CameraFrame&, const std::vector<RecognizedTarget>&)> onFrame;

  private:
    struct Job {
        int index = 0;  // the frame wanted (at least this one)
        double seconds = 0;
    };
    struct Result {
        bool got = false;
        CameraFrame frame;
        std::vector<RecognizedTarget> targets;
        std::vector<std::string> errors;
    };
    Result RunJob(const Job& job);
    void SyncRecognizer(const std::vector<TargetObservation>& targets);
    struct Loading {
        std::vector<const TargetDefinition*> definitions;
        std::future<PreparedResult> result;
    };
    bool Deliver(Result result, std::vector<TargetObservation>& targets);
    void Note(const CameraFrame& frame, const std::vector<RecognizedTarget>& found);
    void ShowPicture(const CameraFrame& frame);
    void StartWorker();
    void StopWorker();
    void WorkerLoop();

    engine::Engine& engine_;
    VisionBackendOptions options_;
    std::unique_ptr<CameraSource> source_;
    CameraCalibration calibration_;
    Recognizer recognizer_;
    std::map<std::string, std::vector<const TargetDefinition*>> applied_;  // datasets the recogniser holds
    std::map<std::string, Loading> loading_;                               // datasets being prepared
    std::vector<std::future<PreparedResult>> abandoned_;  // prepared for nothing: deactivated meanwhile
    int frameWidth_ = 0, frameHeight_ = 0;
    bool sizeChecked_ = false;

    double clock_ = 0;  // the camera's clock: unscaled seconds of the frames that asked for one
    std::uint64_t lastEngineFrame_ = 0;
    bool started_ = false;
    bool resetPending_ = false;
    int nextIndex_ = 0;
    bool ended_ = false;
    bool finished_ = false;

    int delivered_ = 0;
    int lastIndex_ = -1;
    std::string lastName_;
    std::vector<FrameSpan> spans_;
    std::shared_ptr<engine::Texture> picture_ = std::make_shared<engine::Texture>();

    // The worker: one job at a time, handed over under the mutex.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    std::optional<Result> result_;
    bool busy_ = false;
    bool quit_ = false;
};

}  // namespace platform::vision
