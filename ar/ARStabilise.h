#pragma once
// Smooths the pose the tracker writes to this object: the mean of the last `smoothingFrames` positions
// and the sign-aligned sum of the last rotations, applied after every frame's updates so the tracker's
// next write is again the raw pose.
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/TrackingCamera.h"

class ARStabilise : public engine::Component {
  public:
    void OnInitialized() {}
    void OnTrackablesUpdated();

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<ARStabilise>& s);

    int smoothingFrames = 5;
    engine::Ref<platform::TrackingCamera> qcarBehavior;
    engine::Quat smoothedRotation{1, 0, 0, 0};
    engine::Vec3 smoothedPosition{0, 0, 0};
    std::deque<engine::Quat> rotations;
    std::deque<engine::Vec3> positions;

  private:
    int startedId_ = 0, updatedId_ = 0;
};
