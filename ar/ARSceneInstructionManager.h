#pragma once
// Fills the AR scene's instruction panel with the title and description of the current series.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Text.h"

class ARSceneInstructionManager : public engine::Component {
  public:
    void ChangeTitle();

    void Awake() override;
    static void Describe(engine::Schema<ARSceneInstructionManager>& s);

    engine::Ref<engine::Text> textHeader;
    engine::Ref<engine::Text> textDescription;
    std::string imageSpriteBasedOnPrefs;
};
