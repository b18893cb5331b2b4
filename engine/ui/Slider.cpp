/*
 * Keeps a number within a range and reports changes. The setters and Awake store only what
 * Constrain returns, and SetNormalizedValue goes through SetValue, so it notifies too.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

float Slider::Constrain(float v) const {
    // The ends may be given in reverse; std::clamp needs them ordered.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // With a range of 0.2 to 0.8, 0.6 rounds to 1 and is then pulled back to 0.8.
    if (wholeNumbers) {
        v = std::round(v);
        // A range with fractional ends may leave no whole number inside it; stay in range then.
        v = std::clamp(v, lo, hi);
    }
    return v;
}

void Slider::SetValue(float v) {
    // NaN would pass through the clamp and differ from every value, notifying on each call.
    if (std::isnan(v)) {
        Log::Warningf("Slider on '{}': ignoring a value that is not a number", object().Path());
        return;
    }
    float next = Constrain(v);
    // Comparing after constraining means pushing further past an end stays silent.
    if (next == value) return;
    value = next;
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value = Constrain(v);
}

float Slider::normalizedValue() const {
    if (Approximately(minValue, maxValue)) return 0;
    // Reversed ends work too: from 10 to 0, a value of 4 gives -6 / -10 = 0.6.
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(Lerp(minValue, maxValue, Clamp01(t)));
}

void Slider::Awake() {
    value = std::isnan(value) ? Constrain(minValue) : Constrain(value);
}

void Slider::Describe(Schema<Slider>& s) {
    s.base<Selectable>();
    s.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value);
    s.field("wholeNumbers", &Slider::wholeNumbers).field("onValueChanged", &Slider::onValueChanged);
    s.op("SetValue", &Slider::SetValue).op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    s.op("SetNormalizedValue", &Slider::SetNormalizedValue);
}

}  // namespace engine
