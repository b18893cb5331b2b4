/*
 * Carries out a menu's button actions: loading the first scene, showing or hiding the options
 * object, and quitting. An unset options screen is logged and otherwise ignored.
 */
#include "app/MainMenu.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

void MainMenu::StartGame() {
    engine().scenes().LoadScene(firstLevel);
}

void MainMenu::OpenOptions() {
    if (!optionScreen) {
        engine::Log::Error("MainMenu: no options screen is set");
        return;
    }
    optionScreen->SetActive(true);
}

void MainMenu::CloseOptions() {
    if (!optionScreen) {
        engine::Log::Error("MainMenu: no options screen is set");
        return;
    }
    optionScreen->SetActive(false);
}

void MainMenu::QuitGame() {
    engine().Quit();
}
