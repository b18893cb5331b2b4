/*
 * Picks one of two cell sizes and column counts from the screen's shape and writes them to the
 * grid layout.
 */
#include "quiz/trivia/ZelDynamicGrid.h"

#include "engine/core/Engine.h"
#include "engine/ui/LayoutGroup.h"

namespace Zelvora {

void ZelDynamicGrid::Describe(engine::Schema<ZelDynamicGrid>& s) {
    s.field("horizontalCellSize", &ZelDynamicGrid::horizontalCellSize)
        .field("horizontalGridSize", &ZelDynamicGrid::horizontalGridSize);
    s.field("verticalCellSize", &ZelDynamicGrid::verticalCellSize)
        .field("verticalGridSize", &ZelDynamicGrid::verticalGridSize)
        .field("currentAspectRatio", &ZelDynamicGrid::currentAspectRatio);
    s.op("UpdateGrid", &ZelDynamicGrid::UpdateGrid);
}

void ZelDynamicGrid::UpdateGrid() {
    const engine::Screen& screen = engine().screen();
    // Whole numbers, rounded towards zero: any screen taller than wide is portrait, a square one landscape.
    const int ratio = screen.height > 0 ? screen.width / screen.height : 0;
    // Holds the whole-number ratio: 1920 by 1080 gives 1, 1080 by 1920 gives 0.
    currentAspectRatio = float(ratio);
    auto* grid = object().GetComponent<engine::GridLayoutGroup>();
    if (!grid) return;
    const bool portrait = ratio == 0 || screen.height <= 0;
    // Rewritten on every Update, so a turned screen is followed at once and values set directly on
    // the layout don't last.
    grid->cellSize = portrait ? verticalCellSize : horizontalCellSize;
    grid->constraintCount = portrait ? verticalGridSize : horizontalGridSize;
}

}  // namespace Zelvora
