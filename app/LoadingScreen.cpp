/*
 * Remembers which series button was pressed and moves on to the series menu. ChangeCurrentButton
 * has to have stored "buttonName" before OpenSeriesMenu will load anything; SeriesTitle reads the
 * same key for its heading.
 */
#include "app/LoadingScreen.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/SceneLoader.h"

namespace {
constexpr const char* kSeriesMenu = "SeriesMenu";
}

void LoadingScreen::ChangeCurrentButton(std::string s) {
    engine::Log::Info("Button pressed: " + s);
    engine().prefs().SetString(engine::PrefSpace::App, "buttonName", s);
}

void LoadingScreen::OpenSeriesMenu() {
    // Only the key's presence is tested, so a name stored by an earlier press is enough.
    if (!engine().prefs().HasKey(engine::PrefSpace::App, "buttonName")) {
        engine::Log::Error("No series button has been pressed yet: \"buttonName\" is not stored");
        return;
    }
    engine::Log::Info(kSeriesMenu);
    if (engine::SceneLoader* loader = sceneLoader.get()) {
        loader->LoadSceneAsync(kSeriesMenu);
    } else {
        engine::Log::Error("LoadingScreen: no scene loader is set; loading the series menu without one");
        engine().scenes().LoadScene(kSeriesMenu);
    }
}
