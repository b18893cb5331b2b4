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

void RectTransform::Describe(Schema<RectTransform>& s) {
    s.field("anchorMin", &RectTransform::anchorMin).field("anchorMax", &RectTransform::anchorMax);
    s.field("pivot", &RectTransform::pivot).field("anchoredPosition", &RectTransform::anchoredPosition);
    s.field("sizeDelta", &RectTransform::sizeDelta).op("SetStretch", &RectTransform::SetStretch);
}

float CanvasScale(Vec2 reference, float match, int width, int height) {
    if (width <= 0 || height <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    float byWidth = std::log2(float(width) / reference.x);
    float byHeight = std::log2(float(height) / reference.y);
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
