#pragma once
// Where a UI object sits inside its parent's rectangle, as a designer sets it: anchors (fractions of
// the parent, min and max corners, y up from the bottom), a pivot (fraction of the object's own rect),
// and either a size (anchors at one point) or insets from the anchors (anchors apart). Values are in
// canvas units, which the canvas scaler turns into pixels. An object without one is placed by its
// parent's layout group, or by the default flow (see UiLayout).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class RectTransform : public Component {
  public:
    // Stretches over the whole parent rect, with no insets.
    void SetStretch();

    // This rect in screen pixels (origin top left, y down) inside `parent` (pixels), with `scale`
    // pixels per canvas unit.
    UiRect PlaceIn(const UiRect& parent, float scale) const;
    // The anchored position that puts the pivot on `point` (screen pixels) inside `parent`.
    Vec2 AnchoredPositionAt(Vec2 point, const UiRect& parent, float scale) const;

    static void Describe(Schema<RectTransform>& s);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // the pivot's offset from the anchors' reference point
    Vec2 sizeDelta{100, 100};     // the size, less the distance between the anchors
};

// How a canvas's units become pixels: the reference screen a designer laid it out for, and how much
// the scale follows the width (0) or the height (1) of the real screen, blended in log space.
class CanvasScaler : public Component {
  public:
    // Pixels per canvas unit on a screen of `width` x `height` pixels.
    float ScaleFor(int width, int height) const;

    static void Describe(Schema<CanvasScaler>& s);

    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
};

// Pixels per canvas unit for a canvas laid out on `reference` and shown on `width` x `height` pixels.
float CanvasScale(Vec2 reference, float matchWidthOrHeight, int width, int height);

}  // namespace engine
