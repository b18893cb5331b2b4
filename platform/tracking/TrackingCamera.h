#pragma once
// The scene's AR camera behaviour. Tracking runs while one is live (active and enabled): its first
// time live starts the SDK (TrackingController.h); disabling it stops camera frames until it is enabled
// again. A camera pose from the backend is written to its object.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace platform {

class TrackingCamera : public engine::Component {
  public:
    static void Describe(engine::Schema<TrackingCamera>& s);

    void OnEnable() override;
    void OnDisable() override;
};

// The SDK's component that hides a target's own picture at run time.
class TargetPreviewHider : public engine::Component {
  public:
    static void Describe(engine::Schema<TargetPreviewHider>& s);

    void Awake() override;
};

}  // namespace platform
