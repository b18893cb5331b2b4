/*
 * Places the objects of each canvas on the screen and shows them to a visitor. Walk gathers and
 * sorts the canvases and starts Visit on each; Visit calls Enter, works out rects for the
 * children, recurses into them, then calls Leave. Children with a RectTransform are placed by it,
 * filling panels take the whole parent, and the others share the content rect as a grid, row,
 * column or default stack. Heights come from the bottom up through PreferredHeight, which recurses
 * by way of FlowHeight and Cells, so measuring and placing must use the same insets, gaps and
 * widths.
 */
#include "engine/render/ui/UiLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/ui/UiText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"

namespace engine {

namespace {

// Bits rather than a single value: one component can match several kinds through its base classes
// and then fills several slots of UiParts.
enum PartBit : std::uint32_t {
    kRect = 1 << 0,
    kCanvas = 1 << 1,
    kScaler = 1 << 2,
    kGroup = 1 << 3,
    kView = 1 << 4,
    kLayout = 1 << 5,
    kImage = 1 << 6,
    kText = 1 << 7,
    kSelectable = 1 << 8,
    kButton = 1 << 9,
    kToggle = 1 << 10,
    kSlider = 1 << 11,
    kField = 1 << 12,
};

// Which kinds a component's dynamic type is; remembered per type.
std::uint32_t KindsOf(const Component& c) {
    struct Entry {
        const std::type_info* type;
        std::uint32_t kinds;
    };
    // The casts below run once per type and thread. When the table is full, further types are
    // still answered, only without being remembered.
    static thread_local std::array<Entry, 128> known{};
    static thread_local std::size_t count = 0;
    const std::type_info* type = &typeid(c);
    for (std::size_t i = 0; i < count; ++i)
        if (known[i].type == type) return known[i].kinds;
    auto* p = &c;
    std::uint32_t k = 0;
    if (dynamic_cast<const RectTransform*>(p)) k |= kRect;
    if (dynamic_cast<const Canvas*>(p)) k |= kCanvas;
    if (dynamic_cast<const CanvasScaler*>(p)) k |= kScaler;
    if (dynamic_cast<const CanvasGroup*>(p)) k |= kGroup;
    if (dynamic_cast<const View*>(p)) k |= kView;
    if (dynamic_cast<const LayoutGroup*>(p)) k |= kLayout;
    if (dynamic_cast<const Image*>(p)) k |= kImage;
    if (dynamic_cast<const Text*>(p)) k |= kText;
    if (dynamic_cast<const Selectable*>(p)) k |= kSelectable;
    if (dynamic_cast<const Button*>(p)) k |= kButton;
    if (dynamic_cast<const Toggle*>(p)) k |= kToggle;
    if (dynamic_cast<const Slider*>(p)) k |= kSlider;
    if (dynamic_cast<const InputField*>(p)) k |= kField;
    if (count < known.size()) known[count++] = {type, k};
    return k;
}

template <typename T>
void Take(T*& slot, Component* c) {
    // The first component of a kind wins. The cast is unchecked, so the caller must have tested
    // the matching bit.
    if (!slot) slot = static_cast<T*>(c);
}

}  // namespace

UiParts UiParts::Of(const SceneObject& o) {
    UiParts p;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->destroyed()) continue;
        std::uint32_t k = KindsOf(*c);
        if (!k) continue;
        // Taken before the enabled test: a disabled RectTransform still places its object, while
        // the other kinds count only when enabled.
        if (k & kRect) Take(p.rect, c);
        if (!c->enabled()) continue;
        if (k & kCanvas) Take(p.canvas, c);
        if (k & kScaler) Take(p.scaler, c);
        if (k & kGroup) Take(p.group, c);
        if (k & kView) Take(p.view, c);
        if (k & kLayout) Take(p.layout, c);
        if (k & kImage) Take(p.image, c);
        if (k & kText) Take(p.text, c);
        if (k & kSelectable) Take(p.selectable, c);
        if (k & kButton) Take(p.button, c);
        if (k & kToggle) Take(p.toggle, c);
        if (k & kSlider) Take(p.slider, c);
        if (k & kField) Take(p.field, c);
    }
    return p;
}

namespace {

// Views and faded groups are screens and panels: without a rect they fill their parent. Children placed
// by a RectTransform or filling as a panel take no part in the stack.
bool InFlow(const SceneObject& child) {
    // Children that are not drawn are left out of the counts and heights, so hiding one closes its
    // gap.
    if (!IsDrawn(child)) return false;
    const UiParts p = UiParts::Of(child);
    return !p.rect && !p.panel();
}

bool IsFillingPanel(const SceneObject& child) {
    const UiParts p = UiParts::Of(child);
    return p.panel() && !p.rect;
}

// A sprite's width over its height; 0 without a sized sprite.
float SpriteAspect(const UiParts& p) {
    auto* image = p.image;
    if (!image || !image->sprite || image->sprite->width <= 0 || image->sprite->height <= 0) return 0;
    return float(image->sprite->width) / float(image->sprite->height);
}

// Today's scenes give their sizes for a 720 x 1280 portrait phone.
constexpr Vec2 kDefaultReference{720, 1280};

UiRect Inset(UiRect r, float left, float top, float right, float bottom) {
    r.x += left;
    r.y += top;
    // An inset larger than the rect gives a size of 0, not a negative one, though the corner still
    // moves.
    r.width = std::max(0.0f, r.width - left - right);
    r.height = std::max(0.0f, r.height - top - bottom);
    return r;
}

// Works on what the node inherited, so the node must hold its parent's values first: 0.5 inside
// 0.5 gives 0.25, and a flag that is off above cannot be switched on below.
void ApplyGroup(UiNode& node, const SceneObject& o) {
    if (auto* g = UiParts::Of(o).group) {
        node.alpha *= g->alpha;
        node.interactable = node.interactable && g->interactable;
        node.raycasts = node.raycasts && g->blocksRaycasts;
    }
}

}  // namespace

// A grid's cells: a designer's grid (placed by a RectTransform) keeps its cell size, shrunk to fit its
// width; a grid in the default flow fills the width, its cells as tall as their tallest content.
UiLayout::GridCells UiLayout::Cells(SceneObject& o, const GridLayoutGroup& grid, float width, float s) {
    GridCells c;
    int n = 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) n += InFlow(*o.GetChild(i)) ? 1 : 0;
    // Without a constraint all children share one row. At least one column keeps the divisions
    // here and in Visit away from zero.
    c.columns = grid.constraintCount > 0 ? grid.constraintCount : std::max(1, n);
    c.rows = (n + c.columns - 1) / c.columns;
    float want = (float(c.columns) * grid.cellSize.x + float(c.columns - 1) * grid.spacing.x) * s;
    // Cells and gaps shrink by the same factor: three cells of 220 with gaps of 10 want 680, so in
    // a width of 600 the factor is 0.882, giving cells of 194.1 and gaps of 8.8.
    float fit = want > width && want > 0 ? width / want : 1.0f;
    c.gapX = grid.spacing.x * s * fit;
    c.gapY = grid.spacing.y * s * fit;
    c.width = grid.cellSize.x * s * fit;
    c.height = grid.cellSize.y * s * fit;
    if (!UiParts::Of(o).rect) {
        // Cells that touch read as one block: a flowing grid keeps half the stack's spacing at least.
        c.gapX = std::max(c.gapX, kSpacing * s / 2);
        c.gapY = std::max(c.gapY, kSpacing * s / 2);
        // The order matters: the gaps decide the width left for a cell, and the contents are then
        // measured at that width.
        c.width = std::max(c.width, (width - float(c.columns - 1) * c.gapX) / float(c.columns));
        for (std::size_t i = 0; i < o.childCount(); ++i)
            if (InFlow(*o.GetChild(i)))
                c.height = std::max(c.height, PreferredHeight(*o.GetChild(i), c.width, s));
    }
    c.blockWidth = float(c.columns) * c.width + float(c.columns - 1) * c.gapX;
    return c;
}

bool IsDrawn(const SceneObject& o) {
    if (!o.activeInHierarchy() || o.destroyPending()) return false;
    // Only the object's own group is tested. The walk does not go below an object that is not
    // drawn, which hides its children too.
    auto* g = UiParts::Of(o).group;
    return !(g && g->alpha <= 0.001f);
}

int UiLayout::PixelSize(int fontSize, float scale) const {
    // Rounded to the nearest pixel but at least 1: a size of 14 at a scale of 1.5 gives 21.
    return std::max(1, int(std::lround(float(fontSize) * scale)));
}

void UiLayout::Walk(Engine& engine, int width, int height, UiVisitor& visitor) {
    // Canvases: the roots that have one, and the first ones below other roots.
    std::array<Canvas*, 64> canvases{};
    std::size_t count = 0;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!IsDrawn(o) || count == canvases.size()) return;
        if (auto* c = UiParts::Of(o).canvas) {
            // The search ends at a canvas: one nested below it is visited as part of this one and
            // is not sorted by itself.
            canvases[count++] = c;
            return;
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.GetChild(i));
    };
    // The active scene's roots are collected before the persistent ones, and that order decides
    // between canvases with an equal sortingOrder.
    if (Scene* s = engine.scenes().activeScene())
        for (auto& r : s->roots()) collect(collect, *r);
    for (auto& r : engine.persistentScene().roots()) collect(collect, *r);
    // Stable, and without the temporary buffer std::stable_sort would allocate.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && canvases[j - 1]->sortingOrder > canvases[j]->sortingOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);

    for (std::size_t i = 0; i < count; ++i) {
        SceneObject& o = canvases[i]->object();
        const CanvasScaler* scaler = UiParts::Of(o).scaler;
        UiNode node;
        node.object = &o;
        node.rect = {0, 0, float(width), float(height)};
        node.scale =
            scaler ? scaler->ScaleFor(width, height) : CanvasScale(kDefaultReference, 0.5f, width, height);
        node.canvas = canvases[i];
        ApplyGroup(node, o);
        Visit(node, visitor);
    }
}

// The space left for children once a margin, box, bar or padding is taken off. PreferredHeight
// assumes the same insets: a toggle loses its box and three paddings in width in both places.
UiRect UiLayout::ContentRect(const UiNode& node) {
    SceneObject& o = *node.object;
    const UiParts p = UiParts::Of(o);
    float s = node.scale;
    if (p.canvas || p.panel()) {
        float m = kScreenMargin * s;
        return Inset(node.rect, m, m, m, m);
    }
    if (p.toggle) {
        float p = kControlPadding * s;
        return Inset(node.rect, kToggleBox * s + 2 * p, 0, p, 0);
    }
    if (p.slider) return Inset(node.rect, 0, kSliderHeight * s + kSpacing * s / 2, 0, 0);
    if (p.control()) {
        float p = kControlPadding * s;
        return Inset(node.rect, p, p, p, p);
    }
    return node.rect;
}

// No case takes more than `width`. A button with a 64 x 32 picture has aspect 2 and is twice the
// control height wide where that fits; PreferredHeight then gives it the control height again,
// unless its content is taller.
float UiLayout::FlowWidth(SceneObject& o, float width, float scale) {
    const UiParts p = UiParts::Of(o);
    // A button drawn as a picture (an arrow, a flag) keeps the picture's shape.
    if (float aspect = SpriteAspect(p); aspect > 0 && p.button)
        return std::min(width, kControlHeight * scale * aspect);
    if (p.control()) return std::min(width, kControlMaxWidth * scale);
    // Only a childless image is sized by its sprite; one with children takes the full width, like
    // a plain container.
    if (auto* image = p.image; image && image->sprite && o.childCount() == 0 && image->sprite->width > 0)
        return std::min(width, float(image->sprite->width) * kSpriteUnits * scale);
    return width;
}

float UiLayout::FlowHeight(SceneObject& o, float width, float scale) {
    float total = 0;
    int n = 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = *o.GetChild(i);
        if (!InFlow(c)) continue;
        float h = PreferredHeight(c, FlowWidth(c, width, scale), scale);
        // A child without height adds neither height nor gap, as in Visit's default stack; if the
        // two differed, the stack would be centred by a wrong total.
        if (h <= 0) continue;
        total += h;
        ++n;
    }
    return total + float(std::max(0, n - 1)) * kSpacing * scale;
}

// The tests run in order and the first kind that matches decides, so a button that also has an
// image or a layout group is measured as a button.
float UiLayout::PreferredHeight(SceneObject& o, float width, float s) {
    const UiParts p = UiParts::Of(o);
    // With equal y anchors sizeDelta alone gives the height. A stretched rect has no height of its
    // own and is measured by its content below.
    if (auto* rt = p.rect; rt && rt->anchorMin.y == rt->anchorMax.y) return rt->sizeDelta.y * s;
    float pad = kControlPadding * s;
    if (p.slider) {
        // The bar on top; what the slider holds (a value's label) below it.
        float content = FlowHeight(o, width, s);
        return kSliderHeight * s + (content > 0 ? kSpacing * s / 2 + content : 0);
    }
    if (p.field) {
        Font* f = text_.font();
        float line = f ? f->LineHeight(PixelSize(kInputFontSize, s)) : kInputFontSize * s;
        return std::max(kControlHeight * s, line + 2 * pad);
    }
    if (p.toggle) {
        float content = FlowHeight(o, width - kToggleBox * s - 3 * pad, s);
        return std::max(kToggleBox * s, content);
    }
    if (p.button) {
        float content = FlowHeight(o, width - 2 * pad, s) + 2 * pad;
        // The picture's shape sets the height; content can raise it, but not above the width.
        if (float aspect = SpriteAspect(p); aspect > 0)
            return std::max(width / aspect, std::min(content, width));
        return std::max(kControlHeight * s, content);
    }
    if (auto* t = p.text) {
        TextStyle style;
        style.pixelSize = PixelSize(t->fontSize, s);
        style.boxWidth = width;
        style.anchor = TextAnchor::UpperCenter;
        return text_.Layout(t, t->text, style).height;
    }
    if (auto* g = p.layout) {
        if (auto* grid = dynamic_cast<GridLayoutGroup*>(g)) {
            GridCells c = Cells(o, *grid, width, s);
            return float(c.rows) * c.height + float(std::max(0, c.rows - 1)) * c.gapY;
        }
        if (auto* h = dynamic_cast<HorizontalLayoutGroup*>(g)) {
            float tallest = 0;
            int n = 0;
            for (std::size_t i = 0; i < o.childCount(); ++i) n += InFlow(*o.GetChild(i)) ? 1 : 0;
            // The same share Visit hands out: at scale 1, a width of 300 for three children with a
            // spacing of 15 leaves 90 each.
            float each = n > 0 ? (width - float(n - 1) * h->spacing * s) / float(n) : width;
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if (InFlow(*o.GetChild(i)))
                    tallest = std::max(tallest, PreferredHeight(*o.GetChild(i), each, s));
            return tallest;
        }
        if (auto* v = dynamic_cast<VerticalLayoutGroup*>(g)) {
            float total = 0;
            int n = 0;
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if (InFlow(*o.GetChild(i))) {
                    total += PreferredHeight(*o.GetChild(i), width, s);
                    ++n;
                }
            // Here a child of height 0 still brings its gap, as it does in Visit's column; only
            // the default stack leaves it out.
            return total + float(std::max(0, n - 1)) * v->spacing * s;
        }
    }
    float content = FlowHeight(o, width, s);
    if (auto* image = p.image; image && image->sprite && image->sprite->width > 0) {
        // The sprite and the children overlap, so the taller of the two counts, not their sum. A
        // 200 x 100 sprite squeezed to a width of 100 asks for 50.
        float w = std::min(width, float(image->sprite->width) * kSpriteUnits * s);
        content = std::max(content, w * float(image->sprite->height) / float(image->sprite->width));
    }
    return content;
}

void UiLayout::Visit(const UiNode& node, UiVisitor& visitor) {
    // A refusal skips the whole subtree and gets no Leave; an accepted node gets exactly one,
    // after its children.
    if (!visitor.Enter(node)) return;
    SceneObject& o = *node.object;
    if (o.childCount() == 0) {
        visitor.Leave(node);
        return;
    }
    const float s = node.scale;
    UiRect content = ContentRect(node);

    UiNode child = node;
    child.flowed = false;
    child.panel = false;
    auto visitChild = [&](SceneObject& c, const UiRect& rect, bool flowed) {
        child.object = &c;
        child.rect = rect;
        child.flowed = flowed;
        // Set back from the parent for each child, since all siblings share this one node;
        // otherwise ApplyGroup would multiply one sibling's fade into the next.
        child.alpha = node.alpha;
        child.interactable = node.interactable;
        child.raycasts = node.raycasts;
        ApplyGroup(child, c);
        Visit(child, visitor);
    };

    // The flowing children's slots, by the layout group or the default stack.
    LayoutGroup* group = UiParts::Of(o).layout;
    int flowCount = 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) flowCount += InFlow(*o.GetChild(i)) ? 1 : 0;
    auto* grid = dynamic_cast<GridLayoutGroup*>(group);
    auto* row = dynamic_cast<HorizontalLayoutGroup*>(group);
    auto* column = dynamic_cast<VerticalLayoutGroup*>(group);
    float y = content.y;
    GridCells cells;
    float gridLeft = content.x;
    if (grid) {
        cells = Cells(o, *grid, content.width, s);
        // A grid is centred across the content but starts at its top.
        gridLeft = content.x + std::round((content.width - cells.blockWidth) / 2);
    } else if (!row) {
        // The total must come from the same measures as the placing loop below. A stack of 400 in
        // a height of 1000 starts 300 down.
        float total = column ? 0 : FlowHeight(o, content.width, s);
        if (column) {
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if (InFlow(*o.GetChild(i))) total += PreferredHeight(*o.GetChild(i), content.width, s);
            total += float(std::max(0, flowCount - 1)) * column->spacing * s;
        }
        // Centred while it fits; from the top when it overflows.
        if (total < content.height) y = content.y + std::round((content.height - total) / 2);
    }

    // Panels (views, faded groups) draw after their siblings, so a shown panel covers the screen
    // below it and takes its touches.
    int slot = 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = *o.GetChild(i);
        if (!IsDrawn(c) || IsFillingPanel(c)) continue;
        // Placed in the node's full rect, not the content rect, and without using up a slot, so it
        // does not disturb the flow around it.
        if (auto* rt = UiParts::Of(c).rect) {
            visitChild(c, rt->PlaceIn(node.rect, s), false);
            continue;
        }
        UiRect r;
        if (grid) {
            int col = slot % cells.columns, line = slot / cells.columns;
            r = {gridLeft + float(col) * (cells.width + cells.gapX),
                 content.y + float(line) * (cells.height + cells.gapY), cells.width, cells.height};
        } else if (row) {
            float gap = row->spacing * s;
            float each = flowCount > 0 ? (content.width - float(flowCount - 1) * gap) / float(flowCount) : 0;
            r = {content.x + float(slot) * (each + gap), content.y, each, content.height};
        } else if (column) {
            float h = PreferredHeight(c, content.width, s);
            r = {content.x, y, content.width, h};
            y += h + column->spacing * s;
        } else {
            float w = FlowWidth(c, content.width, s);
            float h = PreferredHeight(c, w, s);
            r = {content.x + std::round((content.width - w) / 2), y, w, h};
            if (h > 0) y += h + kSpacing * s;
        }
        // Only flowing children get here, so the slots run without holes and agree with
        // `flowCount`.
        ++slot;
        // `flowed` marks children of the default stack, not those placed by a layout group.
        visitChild(c, r, !grid && !row && !column);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = *o.GetChild(i);
        if (!IsDrawn(c) || !IsFillingPanel(c)) continue;
        child.panel = true;
        // The panel gets the full rect without a margin; ContentRect takes the margin off later,
        // for the panel's own children.
        visitChild(c, node.rect, false);
        child.panel = false;
    }
    visitor.Leave(node);
}

}  // namespace engine
