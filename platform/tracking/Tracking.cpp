/*
 * Enters the tracking components in the engine's registry under their fixed names, so they can be
 * found by name.
 */
#include "platform/tracking/Tracking.h"

#include "engine/reflect/Registry.h"

namespace platform {

void RegisterTrackingComponents() {
    auto& r = engine::Registry::Instance();
    r.Add<TrackingCamera>("TrackingCamera");
    r.Add<ImageTarget>("ImageTarget");
    r.Add<TrackingEventHandler>("TrackingEventHandler");
    r.Add<TargetPreviewHider>("TargetPreviewHider");
}

}  // namespace platform
