#pragma once
// Names the category the wheel's pointer faces, the one the next game plays, for a screen drawn as
// text where the wheel's turn cannot be seen. The Text on the same object shows `format` with "{}"
// replaced by the name (with `term`, its phrase in the app's language is the format); empty once the
// series has no category left.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelCategorySelector;

class ZelWheelPointer : public engine::Component {
  public:
    void LateUpdate() override;
    static void Describe(engine::Schema<ZelWheelPointer>& s);

    engine::Ref<ZelCategorySelector> selector;
    std::string format = "The pointer points at: {}";
    std::string term;
};

}  // namespace Zelvora
