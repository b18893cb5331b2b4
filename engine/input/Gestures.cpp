/*
 * Turns touches into motion of scene objects. Free functions reduce a touch list to a finger
 * count, a pinch ratio or a mean movement, and others build the touch list of a given pinch or
 * drag. PinchScale and FingerUpdate read the touches not claimed by the UI: the first scales its
 * object, the second passes the movement to its event. ManualRotate receives movement through its
 * operations and turns in LateUpdate. PinchScale and ManualRotate hold a pending amount and spend
 * a share of it per update, which smooths the motion.
 */
#include "engine/input/Gestures.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ui/UiSystem.h"

namespace engine {
namespace {

// Ended touches still count; only canceled ones drop out.
bool Counts(const Touch& t) {
    return t.phase != TouchPhase::Canceled;
}

Vec2 Centre(const std::vector<Touch>& touches, bool before) {
    Vec2 sum{0, 0};
    int n = 0;
    for (auto& t : touches)
        if (Counts(t)) {
            // Position minus delta is where the finger was before this movement.
            sum += before ? t.position - t.deltaPosition : t.position;
            ++n;
        }
    return n ? sum / float(n) : sum;
}

// Mean distance of the fingers from their centre. For two fingers at x = 0 and x = 100 the centre
// is 50 and the spread 50, half the gap between them.
float Spread(const std::vector<Touch>& touches, bool before) {
    Vec2 c = Centre(touches, before);
    float sum = 0;
    int n = 0;
    for (auto& t : touches)
        if (Counts(t)) {
            sum += glm::length((before ? t.position - t.deltaPosition : t.position) - c);
            ++n;
        }
    return n ? sum / float(n) : 0;
}

}  // namespace

int FingerCount(const std::vector<Touch>& touches) {
    int n = 0;
    for (auto& t : touches) n += Counts(t);
    return n;
}

float PinchRatio(const std::vector<Touch>& touches) {
    if (FingerCount(touches) < 2) return 1;
    float before = Spread(touches, true), now = Spread(touches, false);
    // The negated comparisons also catch NaN. A ratio of 1 means no change, so fingers on one spot
    // scale nothing.
    if (!(before > 0) || !(now > 0) || !std::isfinite(before) || !std::isfinite(now)) return 1;
    return now / before;
}

Vec2 FingerDelta(const std::vector<Touch>& touches) {
    Vec2 sum{0, 0};
    int n = 0;
    for (auto& t : touches)
        if (Counts(t)) {
            sum += t.deltaPosition;
            ++n;
        }
    return n ? sum / float(n) : sum;
}

// Share of a pending amount to apply this frame; a negative dampening applies it all at once, and
// 0 applies nothing. The exponential makes the result independent of frame rate: dampening 10 over
// 0.1 s gives about 0.63, in one frame or two halves.
float DampenFactor(float dampening, float deltaTime) {
    if (dampening < 0) return 1;
    return 1.0f - std::exp(-dampening * std::max(0.0f, deltaTime));
}

// Here the spread is the full gap between the fingers. A gap of 100 and factor 1.5 put them 75
// either side of the centre with deltas of 25 outward, and PinchRatio reads back 75 / 50 = 1.5.
std::vector<Touch> PinchTouches(Vec2 centre, float spreadBefore, float factor) {
    float halfBefore = spreadBefore / 2, halfAfter = spreadBefore * factor / 2;
    Touch a, b;
    a.fingerId = 0;
    b.fingerId = 1;
    a.position = centre - Vec2(halfAfter, 0);
    b.position = centre + Vec2(halfAfter, 0);
    a.deltaPosition = Vec2(-(halfAfter - halfBefore), 0);
    b.deltaPosition = Vec2(halfAfter - halfBefore, 0);
    a.phase = b.phase = TouchPhase::Moved;
    return {a, b};
}

std::vector<Touch> DragTouches(Vec2 from, Vec2 delta) {
    Touch t;
    t.position = from + delta;
    t.deltaPosition = delta;
    t.phase = TouchPhase::Moved;
    return {t};
}

std::vector<Touch> LiftedTouches(std::vector<Touch> touches) {
    for (auto& t : touches) {
        // Without the zero delta the last movement would be counted again, as ended touches still
        // count.
        t.deltaPosition = {0, 0};
        t.phase = TouchPhase::Ended;
    }
    return touches;
}

void Vec2Event::Invoke(Vec2 value) const {
    // Works on copies, so a handler may add or remove bindings and listeners while the event runs.
    auto bindingsCopy = bindings;
    auto listenersCopy = listeners_;
    Json j = Codec<Vec2>::Write(value);
    for (auto& b : bindingsCopy) InvokeBinding(b, &j);
    for (auto& l : listenersCopy) l(value);
}

// The touches of the scene's gestures: a finger that began on the UI belongs to the UI (dragging a
// slider turns no model).
static const std::vector<Touch>& SceneTouches(Engine& e) {
    const auto& all = e.input().touches();
    UiSystem* ui = all.empty() ? nullptr : UiSystem::Find(e);
    if (!ui) return all;
    // The result refers to this shared buffer and holds only until the next call on the same
    // thread.
    static thread_local std::vector<Touch> kept;
    kept.clear();
    for (const Touch& t : all)
        if (!ui->TouchOverUi(t.fingerId)) kept.push_back(t);
    return kept;
}

// ---- PinchScale ----

void PinchScale::Describe(Schema<PinchScale>& s) {
    s.field("sensitivity", &PinchScale::sensitivity).field("dampening", &PinchScale::dampening);
}

void PinchScale::Update() {
    float ratio = PinchRatio(SceneTouches(engine()));
    // Logarithms turn ratios into sums: a pinch of 2 followed by one of 0.5 adds up to 0. It also
    // lets the scale be spread over frames and still multiply to the full ratio.
    if (ratio != 1) pendingLog_ += std::log(ratio) * sensitivity;
    if (pendingLog_ == 0) return;
    float step = pendingLog_ * DampenFactor(dampening, engine().time().deltaTime);
    pendingLog_ -= step;
    // Exponential decay never quite reaches zero, so a tiny rest is applied whole and the motion
    // ends.
    if (std::fabs(pendingLog_) < 1e-6f) {
        step += pendingLog_;
        pendingLog_ = 0;
    }
    transform().localScale *= std::exp(step);
}

// ---- ScaleConstraint ----

void ScaleConstraint::Describe(Schema<ScaleConstraint>& s) {
    s.field("useMinimum", &ScaleConstraint::useMinimum)
        .field("minimum", &ScaleConstraint::minimum)
        .field("useMaximum", &ScaleConstraint::useMaximum)
        .field("maximum", &ScaleConstraint::maximum);
    s.op("Apply", &ScaleConstraint::Apply);
}

void ScaleConstraint::Apply() {
    Vec3& scale = transform().localScale;
    for (int i = 0; i < 3; ++i) {
        if (useMinimum && scale[i] < minimum[i]) scale[i] = minimum[i];
        // The maximum is tested last and wins if the limits cross: scale 1 with minimum 3 and
        // maximum 2 ends at 2.
        if (useMaximum && scale[i] > maximum[i]) scale[i] = maximum[i];
    }
}

// ---- ManualRotate ----

void ManualRotate::Describe(Schema<ManualRotate>& s) {
    s.field("axisA", &ManualRotate::axisA)
        .field("axisB", &ManualRotate::axisB)
        .field("multiplier", &ManualRotate::multiplier)
        .field("dampening", &ManualRotate::dampening)
        .field("scaleByTime", &ManualRotate::scaleByTime);
    s.op("RotateAB", &ManualRotate::RotateAB)
        .op("RotateA", &ManualRotate::RotateA)
        .op("RotateB", &ManualRotate::RotateB)
        .op("StopRotation", &ManualRotate::StopRotation);
}

// Only adds to the pending turn, so several calls in one frame sum up.
void ManualRotate::RotateAB(Vec2 delta) {
    float k = multiplier * (scaleByTime ? engine().time().deltaTime : 1.0f);
    pending_ += delta * k;
}

void ManualRotate::RotateA(float delta) {
    RotateAB({delta, 0});
}

void ManualRotate::RotateB(float delta) {
    RotateAB({0, delta});
}

void ManualRotate::LateUpdate() {
    if (pending_ == Vec2(0, 0)) return;
    Vec2 step = pending_ * DampenFactor(dampening, engine().time().deltaTime);
    pending_ -= step;
    // Both axes must be nearly done before the rest is flushed.
    if (std::fabs(pending_.x) < 1e-5f && std::fabs(pending_.y) < 1e-5f) {
        step += pending_;
        pending_ = {0, 0};
    }
    Quat turn{1, 0, 0, 0};
    // A zero axis is skipped, as normalizing it would give NaN. Multiplying on the right turns the
    // object about its own axes, not its parent's.
    if (glm::length(axisA) > 0) turn = turn * AngleAxis(step.x, glm::normalize(axisA));
    if (glm::length(axisB) > 0) turn = turn * AngleAxis(step.y, glm::normalize(axisB));
    transform().localRotation = glm::normalize(transform().localRotation * turn);
}

// ---- FingerUpdate ----

void FingerUpdate::Describe(Schema<FingerUpdate>& s) {
    s.field("multiplier", &FingerUpdate::multiplier)
        .field("requiredFingerCount", &FingerUpdate::requiredFingerCount)
        .field("onDelta", &FingerUpdate::onDelta);
}

void FingerUpdate::Update() {
    const auto& touches = SceneTouches(engine());
    int n = FingerCount(touches);
    // A required count of 0 or less accepts any number of fingers from one up.
    if (n == 0 || (requiredFingerCount > 0 && n != requiredFingerCount)) return;
    onDelta.Invoke(FingerDelta(touches) * multiplier);
}

void RegisterGestureComponents() {
    auto& r = Registry::Instance();
    r.Add<PinchScale>("PinchScale");
    r.Add<ScaleConstraint>("ScaleConstraint");
    r.Add<ManualRotate>("ManualRotate");
    r.Add<FingerUpdate>("FingerUpdate");
}

}  // namespace engine
