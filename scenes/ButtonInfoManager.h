#pragma once
// The action-button panel of the AR scene: which buttons it offers (open animation, information, quiz,
// AR view) follows the series of the model on screen, found by its tag each frame (the first tag of
// kButtonRows present wins). The instruction view is shown the first time a series with information
// is seen after the panel started.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class View;
}

class ButtonInfoManager : public engine::Component {
  public:
    struct Row {
        const char* tag;
        bool animation, info, quiz, arView, panel, instruction;
    };
    static const std::array<Row, 7> kButtonRows;

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<ButtonInfoManager>& s);

    engine::Ref<engine::View> objectButtonPanel, instructionView;
    engine::Ref<engine::SceneObject> buttonOpenAnimation, buttonOpenInfo, buttonQuiz, buttonEnableARView;
    engine::Ref<engine::SceneObject> modelTrackable;

  private:
    void Apply(const Row& row);
};
