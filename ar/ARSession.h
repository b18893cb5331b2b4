#pragma once
// The components that steer the tracking SDK for the whole AR scene: the session start with pause and
// resume, camera focus, extended (device-pose) tracking and how many cards may be tracked at once.
// Each registers its callbacks when it starts (SetExtendedTracking when it is made) and unregisters
// them when it is destroyed, so leaving the AR scene leaves nothing behind.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/TrackingCamera.h"

class ARManager : public engine::Component {
  public:
    void OnARStarted();
    void OnPaused(bool paused);

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<ARManager>& s);

  private:
    engine::Routine StartSession();
    engine::Routine DeviceFix();
    platform::TrackingCamera* CameraBehaviour();

    engine::Ref<platform::TrackingCamera> camera_;  // remembered: a disabled camera is no longer live
    int startedId_ = 0, pauseId_ = 0;
};

class Autofocus : public engine::Component {
  public:
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<Autofocus>&) {}

  private:
    int startedId_ = 0, pauseId_ = 0;
};

class SetExtendedTracking : public engine::Component {
  public:
    void OnARInitialized();

    void Awake() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<SetExtendedTracking>& s);

  private:
    engine::Routine WaitForDeviceTracker();
    int initialisedId_ = 0;
};

class SetSimultaneousTarget : public engine::Component {
  public:
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<SetSimultaneousTarget>& s) {
        s.field("hintNo", &SetSimultaneousTarget::hintNo);
    }

    int hintNo = 1;
};
