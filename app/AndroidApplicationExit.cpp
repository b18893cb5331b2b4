/*
 * Polls the Escape key in Update; when both flags are set, quitting wins over loading sceneName.
 */
#include "app/AndroidApplicationExit.h"

#include "engine/core/Engine.h"

void AndroidApplicationExit::Update() {
    const bool back = engine().input().GetKeyDown(engine::Key::Escape);
    if (directExitApp && back) {
        engine().Quit();
    } else if (directExitToScene && back) {
        engine().scenes().LoadScene(sceneName);
    }
}
