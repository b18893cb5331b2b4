#pragma once
// What sees the targets: the controller hands its backend one camera frame at a time. The scripted
// backend (ScriptedBackend.h) is told by a test or a script what it sees; a recognising backend that
// reads camera images plugs in the same way (TrackingController::SetBackend).
#include <optional>
#include <string_view>
#include <vector>

#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

struct TargetObservation {
    const TargetDefinition* definition = nullptr;
    std::string_view name;     // the target's name
    std::string_view dataSet;  // its dataset's name
    TrackingStatus status = TrackingStatus::NoPose;
    // World pose written to the target's object; none leaves the object where it is.
    std::optional<Pose> pose;
};

class TrackingBackend {
  public:
    virtual ~TrackingBackend() = default;
    // One camera frame. `targets` lists every target of the active datasets at no pose, in dataset and
    // file order; the backend sets what it sees, and may set the camera's world pose. False when no new
    // camera frame was processed: then nothing is reported this engine frame.
    virtual bool ProcessFrame(std::vector<TargetObservation>& targets, std::optional<Pose>& cameraPose) = 0;
};

}  // namespace platform
