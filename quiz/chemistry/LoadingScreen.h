#pragma once
// The chemistry scenes' loading screen: shows the screen object, loads a scene in the background and,
// each frame until the load is done, fills the bar with the progress and writes it in whole percents;
// at 0.9 the bar is full, the text reads 100 % and the scene may activate. A load that fails ends the
// wait, is logged and hides the screen again. Time scale and volume go back to 1 before the scene
// changes, so a scene that paused them does not leave the next one frozen or silent.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class Image;
class Text;
}  // namespace engine

namespace ChemistryQuorrel {

// The quiz screens are landscape: landscape-left now, then turning between the two landscapes only.
void SetLandscape(engine::Engine& engine);

// "Loading now please wait ... 45 %".
std::string LoadingLine(float progress);

// Runs on `owner` until the load is done or has failed.
engine::Routine LoadSceneWithScreen(engine::Component& owner, std::string scene,
                                    engine::Ref<engine::SceneObject> screen, engine::Ref<engine::Image> bar,
                                    engine::Ref<engine::Text> text);

}  // namespace ChemistryQuorrel
