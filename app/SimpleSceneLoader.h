/*
 * Declares a component whose load methods are offered as schema ops and whose canvas, slider and
 * label are schema fields. The routines are private because they expect the canvas to be on
 * already, which the public methods see to.
 */
#pragma once
// Scene changes from buttons, at once or behind a loading screen with a progress bar and percentage.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class SimpleSceneLoader : public engine::Component {
  public:
    void LoadSceneNameWithoutLoading(std::string SceneName);
    void LoadSceneNumberWithoutLoading(int SceneNo);
    void LoadSceneNameWithLoading(std::string SceneName);
    void LoadSceneNumberWithLoading(int SceneNo);

    static void Describe(engine::Schema<SimpleSceneLoader>& s);

    engine::Ref<engine::SceneObject> loadingCanvas;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> progressText;
    // A fraction from 0 to 1, not a percentage; in this class only the load by name writes it.
    float progress = 0;

  private:
    engine::Routine LoadByName(std::string sceneName);
    engine::Routine LoadByNumber(int sceneNo);
    void SetCanvasActive(bool active);
};
