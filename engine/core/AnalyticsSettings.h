#pragma once
// The engine gathers no usage data and reports nothing. These flags exist so that the app can still
// state in one place which collection it allows; everything is off until someone turns it on.

namespace engine {

struct AnalyticsSettings {
    static inline bool initializeOnStartup = false;
    static inline bool enabled = false;
    static inline bool performanceReportingEnabled = false;
    static inline bool deviceStatsEnabled = false;
    static inline bool limitUserTracking = false;
};

}  // namespace engine
