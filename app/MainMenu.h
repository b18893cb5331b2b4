/*
 * Declares a menu component whose scene name and options object are filled in through the schema,
 * which also exposes its four actions by name.
 */
#pragma once
// The start, options and quit buttons of a menu.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

class MainMenu : public engine::Component {
  public:
    void StartGame();
    void OpenOptions();
    void CloseOptions();
    void QuitGame();

    static void Describe(engine::Schema<MainMenu>& s) {
        s.field("firstLevel", &MainMenu::firstLevel).field("optionScreen", &MainMenu::optionScreen);
        s.op("StartGame", &MainMenu::StartGame).op("OpenOptions", &MainMenu::OpenOptions);
        s.op("CloseOptions", &MainMenu::CloseOptions).op("QuitGame", &MainMenu::QuitGame);
    }

    // Passed to LoadScene as it stands; it starts empty, so the scene data has to supply it.
    std::string firstLevel;
    engine::Ref<engine::SceneObject> optionScreen;
};
