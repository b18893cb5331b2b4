#pragma once
// A grid of buttons that fits the screen's orientation: wide cells in rows of three in landscape, narrow
// ones in a single column in portrait. Applied to the grid layout on the same object.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelDynamicGrid : public engine::Component {
  public:
    void UpdateGrid();

    void Awake() override { UpdateGrid(); }
    void Update() override { UpdateGrid(); }
    static void Describe(engine::Schema<ZelDynamicGrid>& s);

    engine::Vec2 horizontalCellSize{260, 120};
    int horizontalGridSize = 3;
    engine::Vec2 verticalCellSize{180, 80};
    int verticalGridSize = 1;
    float currentAspectRatio = 0;
};

}  // namespace Zelvora
