/*
 * Picks the children a layout group arranges and turns an index in that filtered list into a grid
 * cell.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"

namespace engine {

std::vector<SceneObject*> LayoutGroup::ArrangedChildren() const {
    std::vector<SceneObject*> out;
    for (auto& child : object().children())
        if (child->activeSelf() && !child->destroyPending()) out.push_back(child.get());
    return out;
}

GridLayoutGroup::Cell GridLayoutGroup::CellOf(int arrangedIndex) const {
    // Also keeps the division below from dividing by zero.
    if (constraintCount <= 0) return {0, arrangedIndex};
    // With constraintCount 3, index 7 lands in row 2, column 1.
    return {arrangedIndex / constraintCount, arrangedIndex % constraintCount};
}

void GridLayoutGroup::Describe(Schema<GridLayoutGroup>& s) {
    s.field("spacing", &GridLayoutGroup::spacing).field("cellSize", &GridLayoutGroup::cellSize);
    s.field("constraintCount", &GridLayoutGroup::constraintCount);
}

}  // namespace engine
