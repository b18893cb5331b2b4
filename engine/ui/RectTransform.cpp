/*
 * Converts between anchor-based placement in canvas units and pixel rectangles. PlaceIn turns the
 * stored anchors, pivot and offsets into a screen rect, and AnchoredPositionAt solves the same
 * equations backwards for the pivot's offset. Both take a pixels-per-unit factor of the kind
 * CanvasScale computes, and neither changes the component.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RectTransform::SetStretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

UiRect RectTransform::PlaceIn(const UiRect& parent, float scale) const {
    float minX = parent.x + anchorMin.x * parent.width;
    float maxX = parent.x + anchorMax.x * parent.width;
    // Anchors and offsets count y up from the parent's bottom edge.
    float bottom = parent.y + parent.height - anchorMin.y * parent.height;
    float top = parent.y + parent.height - anchorMax.y * parent.height;
    // Anchors are fractions of the parent's pixels, so only sizeDelta is scaled. A 400 pixel wide
    // parent with anchors at 0 and 1, sizeDelta.x -40 and scale 2 gives 400 - 80 = 320.
    float w = (maxX - minX) + sizeDelta.x * scale;
    float h = (bottom - top) + sizeDelta.y * scale;
    float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x * scale;
    float pivotY = bottom - (bottom - top) * pivot.y - anchoredPosition.y * scale;
    // pivot.y counts from the bottom, so the top edge lies (1 - pivot.y) of the height above the
    // pivot.
    return {pivotX - pivot.x * w, pivotY - (1 - pivot.y) * h, w, h};
}

Vec2 RectTransform::AnchoredPositionAt(Vec2 point, const UiRect& parent, float scale) const {
    // No offset can be derived without a positive scale, so the current one is returned.
    if (scale <= 0) return anchoredPosition;
    // The pivot's place with no offset: the anchors' reference point.
    float minX = parent.x + anchorMin.x * parent.width;
    float maxX = parent.x + anchorMax.x * parent.width;
    float bottom = parent.y + parent.height - anchorMin.y * parent.height;
    float top = parent.y + parent.height - anchorMax.y * parent.height;
    float refX = minX + (maxX - minX) * pivot.x;
    float refY = bottom - (bottom - top) * pivot.y;
    // The y difference is reversed because offsets grow upwards while pixels grow downwards.
    return {(point.x - refX) / scale, (refY - point.y) / scale};
}

void RectTransform::Describe(Schema<RectTransform>& s) {
    s.field("anchorMin", &RectTransform::anchorMin).field("anchorMax", &RectTransform::anchorMax);
    s.field("pivot", &RectTransform::pivot).field("anchoredPosition", &RectTransform::anchoredPosition);
    s.field("sizeDelta", &RectTransform::sizeDelta).op("SetStretch", &RectTransform::SetStretch);
}

float CanvasScale(Vec2 reference, float match, int width, int height) {
    if (width <= 0 || height <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    float byWidth = std::log2(float(width) / reference.x);
    float byHeight = std::log2(float(height) / reference.y);
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height give 1 and -1, so a match of 0.5 yields scale 1, where averaging the ratios would
    // yield 1.25.
    return std::exp2(Lerp(byWidth, byHeight, Clamp01(match)));
}

float CanvasScaler::ScaleFor(int width, int height) const {
    return CanvasScale(referenceResolution, matchWidthOrHeight, width, height);
}

void CanvasScaler::Describe(Schema<CanvasScaler>& s) {
    s.field("referenceResolution", &CanvasScaler::referenceResolution);
    s.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
