/*
 * Answers where UI objects are on screen by asking the UI system to locate them. ScreenRectOf
 * supplies the pixel rect and scale that the two point functions build on, and its failure becomes
 * theirs. Outputs are written only after a successful lookup.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/render/ui/UiSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

UiSystem& UiOf(Engine& engine) {
    if (UiSystem* ui = UiSystem::Find(engine)) return *ui;
    return UiSystem::Of(engine);
}

}  // namespace

bool ScreenRectOf(const SceneObject& object, UiRect& rect, float* scale) {
    UiNode node;
    if (!UiOf(object.engine()).Locate(object, node)) return false;
    rect = node.rect;
    if (scale) *scale = node.scale;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const SceneObject& object, Vec2 screenPoint, Vec2& localPoint) {
    UiRect r;
    float scale = 1;
    if (!ScreenRectOf(object, r, &scale) || scale <= 0) return false;
    // An object placed without a RectTransform is measured from its centre.
    Vec2 pivot{0.5f, 0.5f};
    if (auto* rt = object.GetComponent<RectTransform>()) pivot = rt->pivot;
    float pivotX = r.x + pivot.x * r.width;
    float pivotY = r.y + (1 - pivot.y) * r.height;
    localPoint = {(screenPoint.x - pivotX) / scale, (pivotY - screenPoint.y) / scale};
    return true;
}

bool MoveToScreenPoint(RectTransform& rect, Vec2 screenPoint) {
    SceneObject* parent = rect.object().parent();
    UiRect parentRect;
    float scale = 1;
    // The parent's rect is needed, not the object's own, because anchors are fractions of the
    // parent.
    if (!parent || !ScreenRectOf(*parent, parentRect, &scale)) return false;
    rect.anchoredPosition = rect.AnchoredPositionAt(screenPoint, parentRect, scale);
    return true;
}

}  // namespace engine
