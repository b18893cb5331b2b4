#pragma once
// Buttons that leave the screen after a short delay (with a sound): open a web page, load a scene,
// reload this one; and the start button that tells the game controller to begin.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class ZelLoadLevel : public engine::Component {
  public:
    void LoadURL();
    void LoadLevel();
    void RestartLevel();
    void StartGame();

    void Start() override;
    static void Describe(engine::Schema<ZelLoadLevel>& s);

    float loadDelay = 1;
    std::string urlName;
    std::string levelName;
    Clip soundLoad;
    std::string soundSourceTag = "GameController";
    engine::Ref<engine::SceneObject> soundSource;
    engine::Ref<engine::SceneObject> gameController;

  private:
    enum class Target { Url, Level, Restart };
    void Leave(Target target);
    engine::Routine LeaveAfterDelay(Target target);
};

}  // namespace Zelvora
