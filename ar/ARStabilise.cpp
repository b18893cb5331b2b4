#include "ar/ARStabilise.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "platform/tracking/TrackingController.h"

void ARStabilise::Describe(engine::Schema<ARStabilise>& s) {
    s.field("smoothingFrames", &ARStabilise::smoothingFrames);
    s.op("OnTrackablesUpdated", &ARStabilise::OnTrackablesUpdated);
}

void ARStabilise::Start() {
    if (smoothingFrames < 1) smoothingFrames = 1;  // a queue of no entries would average nothing
    rotations.clear();
    positions.clear();
    qcarBehavior.Reset(object().GetComponent<platform::TrackingCamera>());
    auto& ar = platform::TrackingController::Of(engine());
    startedId_ = ar.onStarted.Add([this] { OnInitialized(); }, *this);
    updatedId_ = ar.onTrackablesUpdated.Add([this] { OnTrackablesUpdated(); }, *this);
}

void ARStabilise::OnDestroy() {
    if (auto* ar = platform::TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        ar->onTrackablesUpdated.Remove(updatedId_);
    }
}

void ARStabilise::OnTrackablesUpdated() {
    if (int(rotations.size()) >= smoothingFrames) {
        rotations.pop_front();
        if (!positions.empty()) positions.pop_front();
    }
    rotations.push_back(transform().rotation());
    positions.push_back(transform().position());

    // Not divided by the count: only the direction of the sum is used.
    const engine::Quat first = rotations.front();
    engine::Quat sum(0, 0, 0, 0);
    for (engine::Quat q : rotations) {
        if (glm::dot(q, first) < 0) q = -q;
        sum.x += q.x;
        sum.y += q.y;
        sum.z += q.z;
        sum.w += q.w;
    }
    smoothedRotation = sum;

    engine::Vec3 total(0, 0, 0);
    for (const auto& p : positions) total += p;
    smoothedPosition = total / float(positions.size());
}

void ARStabilise::LateUpdate() {
    // Before the first tracker update there is no pose to hold; applying the zero sum would move the
    // object to the origin with a degenerate rotation.
    if (rotations.empty()) return;
    float length = glm::length(smoothedRotation);
    if (length > 1e-6f) transform().SetRotation(smoothedRotation / length);
    transform().SetPosition(smoothedPosition);
}
