/*
 * Connects the scene's camera behaviour to the controller and switches off the preview of a target
 * that has a hider.
 */
#include "platform/tracking/TrackingCamera.h"

#include "engine/core/Engine.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/TrackingController.h"

namespace platform {

void TrackingCamera::Describe(engine::Schema<TrackingCamera>&) {}

void TrackingCamera::OnEnable() {
    TrackingController::Of(engine()).CameraLive(*this, true);
}

void TrackingCamera::OnDisable() {
    // Find, not Of: at teardown the controller may be gone, and Of would make another.
    if (auto* c = TrackingController::Find(engine())) c->CameraLive(*this, false);
}

void TargetPreviewHider::Describe(engine::Schema<TargetPreviewHider>&) {}

void TargetPreviewHider::Awake() {
    if (auto* t = object().GetComponent<ImageTarget>()) t->showPreview = false;
}

}  // namespace platform
