#pragma once
// The button keyboard and controller navigation start from when a screen opens, and the way back to
// what was selected before.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Selection.h"

namespace Zelvora {

class ZelSelectButton : public engine::Component {
  public:
    void RevertSelection() { engine::UISelection::Select(previousButton.get()); }

    void OnEnable() override {
        previousButton = engine::UISelection::Current();
        if (selectedButton) engine::UISelection::Select(selectedButton.get());
    }
    void Update() override {
        if (forceSelect && !engine::UISelection::Current() && selectedButton)
            engine::UISelection::Select(selectedButton.get());
    }
    static void Describe(engine::Schema<ZelSelectButton>& s) {
        s.field("selectedButton", &ZelSelectButton::selectedButton)
            .field("previousButton", &ZelSelectButton::previousButton)
            .field("forceSelect", &ZelSelectButton::forceSelect);
        s.op("RevertSelection", &ZelSelectButton::RevertSelection);
    }

    engine::Ref<engine::SceneObject> selectedButton;
    engine::Ref<engine::SceneObject> previousButton;
    bool forceSelect = false;
};

}  // namespace Zelvora
