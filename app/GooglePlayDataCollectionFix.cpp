/*
 * Writes the engine's class-wide analytics switches on the first call; a function-local static
 * makes later calls return false and leave the settings untouched.
 */
#include "app/GooglePlayDataCollectionFix.h"

#include "engine/core/AnalyticsSettings.h"

bool GooglePlayDataCollectionFix::OnAppLoad() {
    static bool applied = false;
    if (applied) return false;
    applied = true;
    engine::AnalyticsSettings::initializeOnStartup = false;
    engine::AnalyticsSettings::enabled = false;
    engine::AnalyticsSettings::performanceReportingEnabled = false;
    engine::AnalyticsSettings::deviceStatsEnabled = false;
    engine::AnalyticsSettings::limitUserTracking = false;
    return true;
}
