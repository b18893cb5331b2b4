#pragma once
// The tracking SDK of an engine: the controller's moments, the camera device, the image tracker with
// its datasets, the positional device tracker and the simultaneous-target hints.
//
//   auto& ar = platform::TrackingController::Of(engine);
//   int id = ar.onStarted.Add([this] { ... }, *this);   ...   ar.onStarted.Remove(id);
//   DataSet* ds = ar.imageTracker().CreateDataSet();  ds->Load(path);  ar.imageTracker().ActivateDataSet(ds);
//
// Nothing runs without the scene's AR camera behaviour (TrackingCamera). Tracking is stepped once per
// engine frame in the input phase, after input and network polling and before Start of new components
// and Update, so whatever reacts to tracking sees it in the same frame's Update:
//   - the first step after a TrackingCamera becomes live for the first time: onInitialized, then
//     onStarted (once per camera behaviour: a new scene's camera starts again, a camera disabled and
//     enabled again does not). No camera frame is processed in that step, so that components made in
//     the started callbacks start before their first report.
//   - every later step while a camera is live and the app is not paused: one camera frame. The backend
//     says what it sees; extended-tracked falls back to no pose unless the positional device tracker
//     runs; the image-target hint caps how many targets have a pose (those already tracked keep theirs,
//     then dataset and file order); poses are written to the targets' objects; every target reports its
//     status to its handlers (ImageTarget.h); then onTrackablesUpdated.
// Pause reports come from the engine's application pause (Engine::SetPaused), whether or not the
// camera behaviour is enabled: onPause(true) and onPause(false).
//
// Registering for a moment that has already passed does not replay it; isStarted() tells.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "platform/tracking/CallbackList.h"
#include "platform/tracking/ImageTracker.h"
#include "platform/tracking/TrackingBackend.h"
#include "platform/tracking/TrackingTypes.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace platform {

class ImageTarget;
class ScriptedBackend;
class TrackingCamera;

enum class TrackingHint { MaxSimultaneousImageTargets, MaxSimultaneousObjectTargets };

class TrackingController {
  public:
    // The controller of `engine`, made on first use; it lives until the engine is destroyed.
    static TrackingController& Of(engine::Engine& engine);
    // Without making one: null when `engine` has none (or is being torn down past it).
    static TrackingController* Find(const engine::Engine& engine);
    static TrackingController* Current();

    CallbackList<> onInitialized;
    CallbackList<> onStarted;
    CallbackList<> onTrackablesUpdated;
    CallbackList<bool> onPause;

    bool isInitialized() const { return initialized_; }
    bool isStarted() const { return started_; }
    bool isPaused() const { return paused_; }

    // The camera device. Always accepted; the mode stays set across pauses and scenes.
    bool SetFocusMode(FocusMode mode);
    FocusMode focusMode() const { return focusMode_; }

    ImageTracker& imageTracker() { return imageTracker_; }
    // Null until initialised: InitPositionalDeviceTracker asks for one, and it exists from the next
    // tracking step on.
    PositionalDeviceTracker* positionalDeviceTracker() { return deviceTracker_.get(); }
    bool InitPositionalDeviceTracker();

    // Values below 1 are refused (logged) and leave the hint as it was. Both start at 1.
    bool SetHint(TrackingHint hint, int value);
    int hint(TrackingHint hint) const;

    // Every live target of every dataset, in dataset and file order.
    std::vector<ImageTarget*> Targets() const;

    // The default backend is a ScriptedBackend; scripted() is null while another one is set.
    void SetBackend(std::unique_ptr<TrackingBackend> backend);
    TrackingBackend& backend() { return *backend_; }
    ScriptedBackend* scripted();

    // The live AR camera behaviour, if any.
    TrackingCamera* camera() const { return camera_.get(); }
    std::uint64_t processedFrames() const { return processedFrames_; }

    // Called by TrackingCamera and by the pause relay.
    void CameraLive(TrackingCamera& camera, bool live);
    void ReportPause(bool paused);

    explicit TrackingController(engine::Engine& engine);
    ~TrackingController();
    TrackingController(const TrackingController&) = delete;
    TrackingController& operator=(const TrackingController&) = delete;

  private:
    void Step();
    void ProcessCameraFrame();
    void EnsurePauseRelay();

    engine::Engine& engine_;
    ImageTracker imageTracker_;
    std::unique_ptr<PositionalDeviceTracker> deviceTracker_;
    bool deviceTrackerRequested_ = false;
    std::unique_ptr<TrackingBackend> backend_;
    engine::Ref<TrackingCamera> camera_;
    engine::Ref<TrackingCamera> startedFor_;
    engine::Ref<engine::SceneObject> pauseRelay_;
    FocusMode focusMode_ = FocusMode::Normal;
    int maxImageTargets_ = 1;
    int maxObjectTargets_ = 1;
    bool initialized_ = false;
    bool started_ = false;
    bool paused_ = false;
    std::uint64_t processedFrames_ = 0;
    std::vector<TargetObservation> observations_;
    std::vector<ImageTarget*> observed_;
};

}  // namespace platform
