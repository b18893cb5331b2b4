#pragma once
// The UI's rectangles in pixels, worked out from the UI model each frame (so a resized window lays
// out again at once). Canvases fill the screen and draw in sorting order; their canvas scaler (or,
// without one, a 720 x 1280 portrait reference) turns canvas units into pixels.
//
// Inside a parent, a child is placed by
//  - its RectTransform (anchors, pivot, offsets, as a designer set them), else
//  - its parent's layout group (vertical, horizontal, grid), else
//  - the default flow: a panel (a view, or a group with a canvas group) fills its parent, over what
//    was drawn before it; everything else stacks top to bottom, centred, each
//    at its preferred height (a text's wrapped lines, a button's label plus padding, a slider's bar),
//    the stack centred in the parent's height while it fits. Screens get a margin at their edges.
// Only drawn objects take part: active, not being destroyed, not faded out by a canvas group.
#include "engine/core/Engine.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Button;
class Canvas;
class CanvasGroup;
class CanvasScaler;
class GridLayoutGroup;
class Image;
class InputField;
class LayoutGroup;
class RectTransform;
class Selectable;
class Slider;
class Text;
class Toggle;
class UiText;
class View;

// The UI components of one object that the layout and the painter look at: the first enabled one of
// each kind (the rect transform even when disabled). Found by each component's dynamic type, looked
// up in a small table, so a frame does a handful of pointer compares per object instead of casts.
struct UiParts {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    CanvasGroup* group = nullptr;
    View* view = nullptr;
    LayoutGroup* layout = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Selectable* selectable = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    InputField* field = nullptr;

    static UiParts Of(const SceneObject& o);
    bool control() const { return button || toggle || slider || field; }
    bool panel() const { return view || group; }
};

struct UiNode {
    SceneObject* object = nullptr;
    UiRect rect;                     // pixels, origin top left
    float alpha = 1;                 // the canvas groups above multiplied
    float scale = 1;                 // pixels per canvas unit
    bool interactable = true;        // no canvas group above says otherwise
    bool raycasts = true;            // no canvas group above blocks raycasts off
    bool flowed = false;             // placed by the default flow
    bool panel = false;              // a view or a faded group filling its parent by default
    const Canvas* canvas = nullptr;  // the canvas it is drawn on
};

class UiVisitor {
  public:
    virtual ~UiVisitor() = default;
    // Returns false to skip the object's children.
    virtual bool Enter(const UiNode& node) = 0;
    virtual void Leave(const UiNode&) {}
};

class UiLayout {
  public:
    explicit UiLayout(UiText& text) : text_(text) {}

    // Visits every drawn UI object of the loaded scenes in drawing order: canvases by sorting order,
    // parents before their children, siblings in order. Allocates nothing.
    void Walk(Engine& engine, int width, int height, UiVisitor& visitor);

    // The laid-out text style of a Text in a rect (shared by layout and painting, so both measure alike).
    int PixelSize(int fontSize, float scale) const;

    // Tuning of the default flow, in canvas units.
    static constexpr float kSpacing = 20;
    static constexpr float kScreenMargin = 36;
    static constexpr float kControlHeight = 96;
    static constexpr float kControlPadding = 16;
    static constexpr float kControlMaxWidth = 600;
    static constexpr float kSliderHeight = 56;
    static constexpr float kToggleBox = 56;
    static constexpr int kInputFontSize = 28;
    static constexpr float kSpriteUnits = 2;  // canvas units per sprite pixel

  private:
    struct GridCells {
        int columns = 1, rows = 0;
        float width = 0, height = 0, gapX = 0, gapY = 0, blockWidth = 0;
    };
    GridCells Cells(SceneObject& o, const GridLayoutGroup& grid, float width, float scale);
    void Visit(const UiNode& node, UiVisitor& visitor);
    float PreferredHeight(SceneObject& o, float width, float scale);
    float FlowHeight(SceneObject& o, float width, float scale);
    float FlowWidth(SceneObject& o, float width, float scale);
    UiRect ContentRect(const UiNode& node);

    UiText& text_;
};

bool IsDrawn(const SceneObject& o);

}  // namespace engine
