/*
 * Runs tracking for one engine from a hook in its input phase. Each step first starts the SDK for
 * a newly live camera, and in later steps passes one frame through the backend: collect the active
 * targets, let the backend fill in what it sees, apply the fallback and the cap, move the objects,
 * then report. Callbacks into app code come last in a frame, because they may change the datasets
 * and objects that the earlier stages walk over.
 */
#include "platform/tracking/TrackingController.h"

#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/ScriptedBackend.h"
#include "platform/tracking/TrackingCamera.h"

namespace platform {
namespace {

// Holds plain pointers and owns nothing: the constructor enters a controller and the destructor
// takes it out.
std::unordered_map<const engine::Engine*, TrackingController*>& Controllers() {
    static std::unordered_map<const engine::Engine*, TrackingController*> controllers;
    return controllers;
}

// The engine tells live components about application pauses. The AR camera behaviour is disabled while
// the app is paused, so it cannot carry the resume; this relay lives on an object of its own that
// survives scene loads.
class PauseRelay : public engine::Component {
  public:
    void OnApplicationPause(bool paused) override {
        if (auto* c = TrackingController::Find(engine())) c->ReportPause(paused);
    }
};

}  // namespace

TrackingController& TrackingController::Of(engine::Engine& engine) {
    auto& controllers = Controllers();
    if (auto it = controllers.find(&engine); it != controllers.end()) return *it->second;
    // The constructor enters the controller in the map, so the next call finds it without an
    // insert here.
    auto controller = std::make_shared<TrackingController>(engine);
    // The hook owns the controller, so it goes with the engine, after the engine's objects (whose
    // components unregister their callbacks as they are destroyed).
    engine.AddPhaseHook(engine::Phase::Input, [controller](engine::Engine&) { controller->Step(); });
    return *controller;
}

TrackingController* TrackingController::Find(const engine::Engine& engine) {
    auto& controllers = Controllers();
    auto it = controllers.find(&engine);
    return it == controllers.end() ? nullptr : it->second;
}

TrackingController* TrackingController::Current() {
    engine::Engine* engine = engine::Engine::Current();
    // Goes through Of, so asking for the current controller makes one if the engine has none yet.
    return engine ? &Of(*engine) : nullptr;
}

TrackingController::TrackingController(engine::Engine& engine)
    : engine_(engine), imageTracker_(engine), backend_(std::make_unique<ScriptedBackend>()) {
    Controllers()[&engine] = this;
}

TrackingController::~TrackingController() {
    auto& controllers = Controllers();
    // Removes the entry only if it is this controller's own, since a later one made for the same
    // engine would have overwritten it.
    if (auto it = controllers.find(&engine_); it != controllers.end() && it->second == this)
        controllers.erase(it);
}

bool TrackingController::SetFocusMode(FocusMode mode) {
    focusMode_ = mode;
    return true;
}

bool TrackingController::InitPositionalDeviceTracker() {
    deviceTrackerRequested_ = true;
    return true;
}

bool TrackingController::SetHint(TrackingHint hint, int value) {
    if (value < 1) {
        engine::Log::Warningf("A simultaneous-target hint of {} is refused; it stays {}", value,
                              this->hint(hint));
        return false;
    }
    (hint == TrackingHint::MaxSimultaneousImageTargets ? maxImageTargets_ : maxObjectTargets_) = value;
    return true;
}

int TrackingController::hint(TrackingHint hint) const {
    return hint == TrackingHint::MaxSimultaneousImageTargets ? maxImageTargets_ : maxObjectTargets_;
}

std::vector<ImageTarget*> TrackingController::Targets() const {
    std::vector<ImageTarget*> out;
    for (auto* ds : imageTracker_.GetDataSets())
        for (auto* t : ds->targets()) out.push_back(t);
    return out;
}

void TrackingController::SetBackend(std::unique_ptr<TrackingBackend> backend) {
    // Null brings back a fresh scripted backend, which keeps backend_ non-null; backend() and the
    // frame code dereference it unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<ScriptedBackend>();
}

ScriptedBackend* TrackingController::scripted() {
    return dynamic_cast<ScriptedBackend*>(backend_.get());
}

void TrackingController::CameraLive(TrackingCamera& camera, bool live) {
    // The latest camera to go live wins, and only that one can clear the slot. If B is enabled
    // before A is disabled, A's call leaves B in place.
    if (live)
        camera_.Reset(&camera);
    else if (camera_.get() == &camera)
        camera_.Reset();
}

void TrackingController::ReportPause(bool paused) {
    // Set before the callbacks run, so isPaused() already gives the new state inside them.
    paused_ = paused;
    onPause.Invoke(paused);
}

void TrackingController::EnsurePauseRelay() {
    if (pauseRelay_) return;
    engine::SceneObject* o = engine_.CreateObject("Tracking");
    o->AddComponent<PauseRelay>();
    engine_.DontDestroyOnLoad(o);
    pauseRelay_.Reset(o);
}

void TrackingController::Step() {
    // Comes before the camera test, so a requested device tracker is made even while no camera is
    // live. It is not running until its own Start is called.
    if (deviceTrackerRequested_ && !deviceTracker_)
        deviceTracker_ = std::make_unique<PositionalDeviceTracker>();
    TrackingCamera* camera = camera_.get();
    if (!camera || !camera->IsActiveAndEnabled()) return;
    EnsurePauseRelay();
    // Marked as started before any callback runs. The image tracker starts between the two events:
    // onInitialized handlers run before that, onStarted handlers after it.
    if (startedFor_.get() != camera) {
        startedFor_.Reset(camera);
        initialized_ = true;
        onInitialized.Invoke();
        imageTracker_.Start();
        started_ = true;
        onStarted.Invoke();
        return;
    }
    // Tested after the start block: a camera that goes live during a pause still starts the SDK,
    // and only its frames wait.
    if (paused_) return;
    ProcessCameraFrame();
}

void TrackingController::ProcessCameraFrame() {
    // These two lists run in parallel: index i is the same target in both, and nothing else links
    // an observation to its object.
    observations_.clear();
    observed_.clear();
    const bool running = imageTracker_.isActive();
    auto dataSets = imageTracker_.GetDataSets();
    if (running)
        for (auto* ds : dataSets) {
            if (!ds->isActive()) continue;
            for (auto& e : ds->entries_)
                if (auto* t = e.target.get()) {
                    TargetObservation o;
                    o.definition = e.definition.get();
                    // The name and the definition are borrowed from the entry, so a backend that
                    // needs them after the call has to copy them.
                    o.name = e.definition->name;
                    o.dataSet = ds->name();
                    observations_.push_back(o);
                    observed_.push_back(t);
                }
        }
    std::optional<Pose> cameraPose;
    // No new camera frame: nothing is moved, counted or reported, and the targets keep their last
    // status.
    if (!backend_->ProcessFrame(observations_, cameraPose)) return;
    // With a different length the indices no longer match the objects, so poses could land on the
    // wrong ones.
    if (observations_.size() != observed_.size()) {
        engine::Log::Error(
            "The tracking backend changed the list of targets it was given; the frame is dropped");
        return;
    }
    ++processedFrames_;

    const bool deviceTracking = deviceTracker_ && deviceTracker_->isActive();
    int withPose = 0;
    for (auto& o : observations_) {
        // Done before the count, so a target that falls back to no pose takes no place under the
        // cap.
        if (o.status == TrackingStatus::ExtendedTracked && !deviceTracking) o.status = TrackingStatus::NoPose;
        if (o.status != TrackingStatus::NoPose) ++withPose;
    }
    if (withPose > maxImageTargets_) {
        // Targets tracked in the previous frame keep their place; new ones get what is left.
        std::vector<bool> keep(observations_.size(), false);
        // Pass 0 keeps the targets that had a pose before this frame, pass 1 fills the remaining
        // places in list order. With a cap of 2 and A, B and C all seen, of which only C had a
        // pose before, pass 0 keeps C, pass 1 keeps A, and B goes to no pose.
        int kept = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < observations_.size() && kept < maxImageTargets_; ++i) {
                if (keep[i] || observations_[i].status == TrackingStatus::NoPose) continue;
                if (pass == 0 && observed_[i]->status() == TrackingStatus::NoPose) continue;
                keep[i] = true;
                ++kept;
            }
        for (std::size_t i = 0; i < observations_.size(); ++i)
            if (!keep[i]) observations_[i].status = TrackingStatus::NoPose;
    }

    for (std::size_t i = 0; i < observations_.size(); ++i) {
        auto& o = observations_[i];
        // A target cut by the cap or the fallback is not moved, even if the backend gave it a
        // pose.
        if (o.status == TrackingStatus::NoPose || !o.pose) continue;
        auto& tr = observed_[i]->transform();
        tr.SetPosition(o.pose->position);
        tr.SetRotation(o.pose->rotation);
    }
    if (cameraPose)
        if (auto* camera = camera_.get()) {
            camera->transform().SetPosition(cameraPose->position);
            camera->transform().SetRotation(cameraPose->rotation);
        }

    // Reports run app code, which may load, activate or destroy anything: decide every status first.
    struct Pending {
        engine::Ref<ImageTarget> target;
        TrackingStatus status;
        bool firstReports;
    };
    std::vector<Pending> reports;
    std::size_t next = 0;
    for (auto* ds : dataSets) {
        bool looked = running && ds->isActive();
        for (auto& e : ds->entries_) {
            ImageTarget* t = e.target.get();
            if (!t) continue;
            // This walk must skip the same entries as the collecting loop, or next would pair a
            // target with another's status. With two targets in an active dataset, one in an
            // inactive and one in an active, they take observations 0 and 1, none, and 2.
            TrackingStatus s = looked ? observations_[next++].status : TrackingStatus::NoPose;
            reports.push_back({engine::Ref<ImageTarget>(t), s, looked});
        }
    }
    // A report may destroy a target further down the list; its reference then gives null and it is
    // passed over.
    for (auto& r : reports)
        if (auto* t = r.target.get()) t->Report(r.status, r.firstReports);
    // Raised for each processed frame, even when there was no target to report.
    onTrackablesUpdated.Invoke();
}

}  // namespace platform
