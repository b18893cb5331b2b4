#pragma once
// The rectangle of a UI object: its size and the extra margins around it. The UI model has no pixel
// layout of its own; the quiz screens read and set sizes here (a lives bar's width, a grid's height, a
// picture enlarged before it is revealed).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class UIRect : public engine::Component {
  public:
    static void Describe(engine::Schema<UIRect>& s) {
        s.field("size", &UIRect::size)
            .field("offsetMin", &UIRect::offsetMin)
            .field("offsetMax", &UIRect::offsetMax);
    }

    engine::Vec2 size{100, 100};
    // Added to the lower-left and upper-right corners.
    engine::Vec2 offsetMin{0, 0};
    engine::Vec2 offsetMax{0, 0};
};

}  // namespace Zelvora
