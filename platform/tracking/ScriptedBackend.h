#pragma once
// The scripted backend: every processed frame, each target has the status and pose it was last given
// here (a test, or the front end's card commands). Everything starts at no pose.
//
// A target is named by its target name, which applies in every dataset, or by "dataset/target" for one
// dataset's target only; the qualified setting wins where both are given.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tracking/TrackingBackend.h"

namespace platform {

class ScriptedBackend : public TrackingBackend {
  public:
    void SetStatus(const std::string& target, TrackingStatus status);
    void SetPose(const std::string& target, const Pose& pose);
    void SetPosition(const std::string& target, const engine::Vec3& position);
    // The camera's world pose written each frame; none leaves the camera where it is.
    void SetCameraPose(std::optional<Pose> pose) { cameraPose_ = pose; }
    // The status as given here (no pose when never given).
    TrackingStatus StatusOf(const std::string& target) const;
    // Every target back to no pose, every pose forgotten.
    void Clear();

    bool ProcessFrame(std::vector<TargetObservation>& targets, std::optional<Pose>& cameraPose) override;

  private:
    struct Script {
        TrackingStatus status = TrackingStatus::NoPose;
        std::optional<Pose> pose;
    };
    const Script* Lookup(std::string_view dataSet, std::string_view name) const;
    void Note(const std::string& target);

    std::map<std::string, Script, std::less<>> scripts_;
    std::optional<Pose> cameraPose_;
    bool qualified_ = false;  // some target was named "dataset/target"
};

}  // namespace platform
