#pragma once
// Layout groups order their children for the renderer; no pixel layout is done here.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

class LayoutGroup : public Component {
  public:
    // Active children in sibling order: the order they are laid out in.
    std::vector<SceneObject*> ArrangedChildren() const;

    static void Describe(Schema<LayoutGroup>&) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    static void Describe(Schema<HorizontalLayoutGroup>& s) {
        s.field("spacing", &HorizontalLayoutGroup::spacing);
    }

    float spacing = 0;
};

class VerticalLayoutGroup : public LayoutGroup {
  public:
    static void Describe(Schema<VerticalLayoutGroup>& s) {
        s.field("spacing", &VerticalLayoutGroup::spacing);
    }

    float spacing = 0;
};

class GridLayoutGroup : public LayoutGroup {
  public:
    struct Cell {
        int row = 0, column = 0;
    };
    // Row-major with constraintCount columns (one row when it is 0 or less).
    Cell CellOf(int arrangedIndex) const;

    static void Describe(Schema<GridLayoutGroup>& s);

    Vec2 spacing{0, 0};
    Vec2 cellSize{100, 100};
    int constraintCount = 0;
};

}  // namespace engine
