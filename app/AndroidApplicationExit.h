#pragma once
// The back key: leaves the app or goes back to a named scene, as the flags on this screen say.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class AndroidApplicationExit : public engine::Component {
  public:
    void Update() override;

    static void Describe(engine::Schema<AndroidApplicationExit>& s) {
        s.field("directExitApp", &AndroidApplicationExit::directExitApp);
        s.field("directExitWithPopup", &AndroidApplicationExit::directExitWithPopup);
        s.field("directExitToScene", &AndroidApplicationExit::directExitToScene);
        s.field("directExitToSceneLoading", &AndroidApplicationExit::directExitToSceneLoading);
        s.field("sceneName", &AndroidApplicationExit::sceneName);
    }

    bool directExitApp = false;
    bool directExitWithPopup = false;  // kept for scenes that set it; the back key ignores it
    bool directExitToScene = false;
    bool directExitToSceneLoading = false;  // likewise
    std::string sceneName;
};
