#pragma once
// Shows a filled image (a timer or lives bar) as a bar the terminal front end can draw: the fill of the
// Image on the same object is copied to the Slider beside it after every frame's updates.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace Zelvora {

class UIFillMirror : public engine::Component {
  public:
    void LateUpdate() override {
        auto* image = object().GetComponent<engine::Image>();
        auto* slider = object().GetComponent<engine::Slider>();
        if (image && slider) slider->SetNormalizedValue(image->fillAmount);
    }
    static void Describe(engine::Schema<UIFillMirror>&) {}
};

}  // namespace Zelvora
