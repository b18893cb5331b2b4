#pragma once
// The small vocabulary of the tracking SDK: target statuses (their numbers are part of the contract:
// scripts and the front end set them as 0..4), the status filters of the tracking-event handler, the
// camera's focus modes and a pose.
#include <optional>
#include <string_view>

#include "engine/math/Math.h"

namespace platform {

enum class TrackingStatus { NoPose = 0, Limited = 1, Detected = 2, Tracked = 3, ExtendedTracked = 4 };

// Which statuses a handler counts as visible. The first (default) admits detected and tracked; each
// later one admits more.
enum class StatusFilter {
    Tracked = 0,                        // detected, tracked
    TrackedExtendedTracked = 1,         // + extended-tracked
    TrackedExtendedTrackedLimited = 2,  // + extended-tracked, limited
};

enum class FocusMode { Normal = 0, TriggerAuto = 1, ContinuousAuto = 2, Infinity = 3, Macro = 4 };

struct Pose {
    engine::Vec3 position{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
};

bool IsVisible(TrackingStatus status, StatusFilter filter);
// "no pose", "limited", "detected", "tracked", "extended-tracked".
std::string_view StatusName(TrackingStatus status);
// A number 0..4, or one of the names above; nullopt otherwise.
std::optional<TrackingStatus> ParseStatus(std::string_view text);

}  // namespace platform
