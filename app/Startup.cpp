#include "app/Startup.h"

#include "app/Defines.h"
#include "app/GooglePlayDataCollectionFix.h"
#include "app/Register.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

bool StartApp(engine::Engine& engine, const std::string& startScene) {
    RegisterAppComponents();
    GooglePlayDataCollectionFix::OnAppLoad();
    // The settings may have been read after this library was loaded.
    Defines::ReadSettings();
    // The periodic table's own scene comes in its content pack under the pack's published name.
    engine.scenes().AddAlias("PeriodicTable", "ARScene - PeriodicTable");
    if (!engine.scenes().LoadSceneNow(startScene)) {
        engine::Log::Errorf("The app could not start: the scene '{}' did not load", startScene);
        return false;
    }
    return true;
}
