#pragma once
// Screen points and the UI's rectangles. Screen points are pixels with the origin at the top left and
// y down, as touches and cameras give them; local points are canvas units from a rect's pivot, y up,
// the units of anchored positions. Each call lays the UI out as it stands (the engine's UI system,
// on the size it last painted), so it sees this frame's rects even before they are drawn.
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class RectTransform;

// Where a drawn UI object sits on screen, and its pixels per canvas unit. False when it is not drawn
// (inactive, faded out, on no canvas).
bool ScreenRectOf(const SceneObject& object, UiRect& rect, float* scale = nullptr);

// The point of `rect`'s object under `screenPoint`, in its own canvas units from its pivot, y up.
// False (and `localPoint` untouched) when the object is not drawn.
bool ScreenPointToLocalPointInRectangle(const SceneObject& rect, Vec2 screenPoint, Vec2& localPoint);

// Moves `rect` (by its anchored position) so that its pivot sits on `screenPoint`. False, and
// nothing moved, when its parent is not drawn.
bool MoveToScreenPoint(RectTransform& rect, Vec2 screenPoint);

}  // namespace engine
