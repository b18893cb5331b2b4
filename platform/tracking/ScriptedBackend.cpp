/*
 * Stores a status and an optional pose per target key, and copies them into the matching
 * observations at each frame. A script stays in force until it is set again or cleared, so one
 * call serves many frames.
 */
#include "platform/tracking/ScriptedBackend.h"

#include <fmt/format.h>

namespace platform {

void ScriptedBackend::SetStatus(const std::string& target, TrackingStatus status) {
    Note(target);
    scripts_[target].status = status;
}

// A pose alone does not make the target seen: its status stays at no pose until SetStatus changes
// it.
void ScriptedBackend::SetPose(const std::string& target, const Pose& pose) {
    Note(target);
    scripts_[target].pose = pose;
}

void ScriptedBackend::SetPosition(const std::string& target, const engine::Vec3& position) {
    Note(target);
    auto& s = scripts_[target];
    // Starts from the pose already set, so an earlier rotation survives a change of position.
    Pose p = s.pose.value_or(Pose{});
    p.position = position;
    s.pose = p;
}

// Finds the exact key only: a status set for "card" is not returned for "set/card".
TrackingStatus ScriptedBackend::StatusOf(const std::string& target) const {
    auto it = scripts_.find(target);
    return it == scripts_.end() ? TrackingStatus::NoPose : it->second.status;
}

void ScriptedBackend::Clear() {
    scripts_.clear();
    cameraPose_.reset();
    qualified_ = false;
}

void ScriptedBackend::Note(const std::string& target) {
    if (target.find('/') != std::string::npos) qualified_ = true;
}

const ScriptedBackend::Script* ScriptedBackend::Lookup(std::string_view dataSet,
                                                       std::string_view name) const {
    // The joined key is built only once some key had a slash, which spares plain scripts a string
    // per target and frame.
    if (qualified_ && !dataSet.empty())
        if (auto it = scripts_.find(fmt::format("{}/{}", dataSet, name)); it != scripts_.end())
            return &it->second;
    auto it = scripts_.find(name);
    return it == scripts_.end() ? nullptr : &it->second;
}

bool ScriptedBackend::ProcessFrame(std::vector<TargetObservation>& targets, std::optional<Pose>& cameraPose) {
    for (auto& t : targets)
        if (const Script* s = Lookup(t.dataSet, t.name)) {
            t.status = s->status;
            t.pose = s->pose;
        }
    cameraPose = cameraPose_;
    return true;
}

}  // namespace platform
