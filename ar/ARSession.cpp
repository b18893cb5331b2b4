/*
 * Steers the tracking controller from four components that share it but know nothing of each
 * other. ARManager and Autofocus both listen for start and pause and ask for continuous autofocus;
 * ARManager also switches the camera. SetExtendedTracking starts the device tracker after
 * initialization, and SetSimultaneousTarget writes its hints on each update. Set-up and running
 * code reach the controller through Of, while the OnDestroy methods use Find and do nothing when
 * it returns null.
 */
#include "ar/ARSession.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/tracking/TrackingController.h"

using platform::FocusMode;
using platform::TrackingController;

// ---- ARManager ----

void ARManager::Describe(engine::Schema<ARManager>& s) {
    s.op("OnARStarted", &ARManager::OnARStarted);
    s.op("OnPaused", &ARManager::OnPaused);
}

void ARManager::Start() {
    StartRoutine(StartSession());
}

// Both subscriptions come before the first co_await, so the routine lets no frame pass without
// them. The ids are kept for OnDestroy to unsubscribe with.
engine::Routine ARManager::StartSession() {
    auto& ar = TrackingController::Of(engine());
    startedId_ = ar.onStarted.Add([this] { OnARStarted(); }, *this);
    pauseId_ = ar.onPause.Add([this](bool paused) { OnPaused(paused); }, *this);
    co_await DeviceFix();
    co_await engine::NextFrame{};
}

// The device fix only needs a frame to pass on this platform.
engine::Routine ARManager::DeviceFix() {
    co_await engine::NextFrame{};
}

void ARManager::OnDestroy() {
    if (auto* ar = TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        ar->onPause.Remove(pauseId_);
    }
}

void ARManager::OnARStarted() {
    TrackingController::Of(engine()).SetFocusMode(FocusMode::ContinuousAuto);
}

// Prefers the controller's live camera and remembers it. With no live camera it returns the
// remembered one, and only when that is gone does it search the scene. Resuming depends on this
// memory, since OnPaused has disabled the camera by then. The result can still be null.
platform::TrackingCamera* ARManager::CameraBehaviour() {
    if (auto* live = TrackingController::Of(engine()).camera()) camera_.Reset(live);
    if (!camera_) camera_.Reset(engine().FindObjectOfType<platform::TrackingCamera>(true));
    return camera_.get();
}

// A pause only disables the camera. A resume enables it, asks for the focus mode again and lets
// the device fix run; a missing camera costs a warning but does not stop the rest.
void ARManager::OnPaused(bool paused) {
    if (auto* camera = CameraBehaviour())
        camera->SetEnabled(!paused);
    else
        engine::Log::Warning("ARManager: no AR camera behaviour in the scene");
    if (paused) return;
    TrackingController::Of(engine()).SetFocusMode(FocusMode::ContinuousAuto);
    StartRoutine(DeviceFix());
}

// ---- Autofocus ----

void Autofocus::Start() {
    // Makes the same requests as ARManager, so a scene with both components sets the same mode
    // twice, in either order with the same result.
    auto& ar = TrackingController::Of(engine());
    startedId_ = ar.onStarted.Add(
        [this] { TrackingController::Of(engine()).SetFocusMode(FocusMode::ContinuousAuto); }, *this);
    pauseId_ = ar.onPause.Add(
        [this](bool paused) {
            if (!paused) TrackingController::Of(engine()).SetFocusMode(FocusMode::ContinuousAuto);
        },
        *this);
}

void Autofocus::OnDestroy() {
    if (auto* ar = TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        ar->onPause.Remove(pauseId_);
    }
}

// ---- SetExtendedTracking ----

void SetExtendedTracking::Describe(engine::Schema<SetExtendedTracking>& s) {
    s.op("OnARInitialized", &SetExtendedTracking::OnARInitialized);
}

void SetExtendedTracking::Awake() {
    initialisedId_ = TrackingController::Of(engine()).onInitialized.Add([this] { OnARInitialized(); }, *this);
}

void SetExtendedTracking::OnDestroy() {
    if (auto* ar = TrackingController::Find(engine())) ar->onInitialized.Remove(initialisedId_);
}

// An existing tracker is started at once. Otherwise one is requested, and a routine waits for it
// because it may not be there yet when the request returns.
void SetExtendedTracking::OnARInitialized() {
    auto& ar = TrackingController::Of(engine());
    if (auto* tracker = ar.positionalDeviceTracker()) {
        tracker->Start();
        return;
    }
    ar.InitPositionalDeviceTracker();
    StartRoutine(WaitForDeviceTracker());
}

// Checks before its first wait, so a tracker that is already there loses no frame. The pointer is
// fetched anew in each pass, and polling has no time limit: it goes on until a tracker appears.
engine::Routine SetExtendedTracking::WaitForDeviceTracker() {
    for (;;) {
        if (auto* tracker = TrackingController::Of(engine()).positionalDeviceTracker()) {
            tracker->Start();
            engine::Log::Info("<color=yellow>Positional device tracker start</color>");
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// ---- SetSimultaneousTarget ----

void SetSimultaneousTarget::Update() {
    // Written on each update, so a new hintNo takes effect without a further call and replaces a
    // value set elsewhere.
    auto& ar = TrackingController::Of(engine());
    ar.SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, hintNo);
    ar.SetHint(platform::TrackingHint::MaxSimultaneousObjectTargets, hintNo);
}

void SetSimultaneousTarget::OnDestroy() {
    // Back to 1, the same as hintNo's default, so that a higher limit does not stay behind with
    // the controller.
    if (auto* ar = TrackingController::Find(engine())) {
        ar->SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, 1);
        ar->SetHint(platform::TrackingHint::MaxSimultaneousObjectTargets, 1);
    }
}
