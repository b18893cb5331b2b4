#pragma once
// The image-target tracking SDK: the controller (TrackingController.h) and its components.
#include "platform/tracking/DataSet.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/ImageTracker.h"
#include "platform/tracking/ScriptedBackend.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "platform/tracking/TrackingEventHandler.h"

namespace platform {

// "TrackingCamera", "ImageTarget", "TrackingEventHandler", "TargetPreviewHider".
void RegisterTrackingComponents();

}  // namespace platform
