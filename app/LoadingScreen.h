#pragma once
// Series buttons: remember the series button name and open the series menu behind the loading screen.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/SceneLoader.h"
#include "engine/ui/View.h"

class LoadingScreen : public engine::Component {
  public:
    void ChangeCurrentButton(std::string s);
    void OpenSeriesMenu();

    static void Describe(engine::Schema<LoadingScreen>& s) {
        s.field("loadingView", &LoadingScreen::loadingView).field("sceneLoader", &LoadingScreen::sceneLoader);
        s.op("ChangeCurrentButton", &LoadingScreen::ChangeCurrentButton);
        s.op("OpenSeriesMenu", &LoadingScreen::OpenSeriesMenu);
    }

    engine::Ref<engine::View> loadingView;  // not driven here; the scene loader has its own screen
    engine::Ref<engine::SceneLoader> sceneLoader;
};
