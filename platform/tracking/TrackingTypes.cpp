/*
 * Turns a tracking status into a visibility answer or a name, and text back into a status. The
 * name table is indexed by the status number, so its order must follow the enum.
 */
#include "platform/tracking/TrackingTypes.h"

#include <array>

namespace platform {
namespace {
constexpr std::array<std::string_view, 5> kNames{"no pose", "limited", "detected", "tracked",
                                                 "extended-tracked"};
}

bool IsVisible(TrackingStatus status, StatusFilter filter) {
    switch (status) {
        case TrackingStatus::Detected:
        case TrackingStatus::Tracked:
            return true;
        case TrackingStatus::ExtendedTracked:
            // Both wider filters admit it, so only the default one is excluded.
            return filter != StatusFilter::Tracked;
        case TrackingStatus::Limited:
            return filter == StatusFilter::TrackedExtendedTrackedLimited;
        case TrackingStatus::NoPose:
            break;
    }
    return false;
}

std::string_view StatusName(TrackingStatus status) {
    int i = int(status);
    return i >= 0 && i < int(kNames.size()) ? kNames[i] : "unknown";
}

std::optional<TrackingStatus> ParseStatus(std::string_view text) {
    // The digit range keeps the cast within the five statuses: "3" gives Tracked, while "5" and
    // "03" go on to the names and end as nullopt.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') return TrackingStatus(text[0] - '0');
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (text == kNames[i]) return TrackingStatus(i);
    return std::nullopt;
}

}  // namespace platform
