#pragma once
// Touch gestures for content the user handles with their fingers: pinch to scale, a scale constraint
// applied after every frame, manual rotation with dampening and a multiplier, and the per-frame finger
// delta that drives it. They read the frame's touches (Input.h); pinching needs Input::multiTouchEnabled.
//
// A typical holder carries, in this order: PinchScale, ScaleConstraint, ManualRotate, and a FingerUpdate
// whose onDelta is bound to ManualRotate.RotateAB. Scale and rotation requested during Update are
// applied in the same frame: PinchScale in its Update, the constraint and the rotation in LateUpdate.
//
// Dampening: a negative value applies a change at once; d >= 0 applies the share 1 - e^(-d * dt) of
// what is still to come each frame, so the change eases in over a few frames (d = 10: about 15% per
// frame at 60 frames per second).
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"

namespace engine {

// ---- finger arithmetic over one frame's touches (those not cancelled) ----

// Average distance of the fingers from their centre now, divided by the same a frame ago (position
// minus delta); 1 with fewer than two fingers or no spread.
float PinchRatio(const std::vector<Touch>& touches);
// The fingers' average movement this frame; zero without fingers.
Vec2 FingerDelta(const std::vector<Touch>& touches);
int FingerCount(const std::vector<Touch>& touches);
// The share of the remaining change applied this frame (see above).
float DampenFactor(float dampening, float deltaTime);

// Touches that make gestures, for scripts and tests: two fingers about `centre` whose spread changes
// from `spreadBefore` pixels by `factor`; one finger moved by `delta`; the same touches lifted.
std::vector<Touch> PinchTouches(Vec2 centre, float spreadBefore, float factor);
std::vector<Touch> DragTouches(Vec2 from, Vec2 delta);
std::vector<Touch> LiftedTouches(std::vector<Touch> touches);

// An event that passes a screen movement to its listeners and to its bindings (as [x, y]).
class Vec2Event {
  public:
    using Listener = std::function<void(Vec2)>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(Vec2 value) const;

    std::vector<EventBinding> bindings;

  private:
    std::vector<Listener> listeners_;
};

template <>
struct Codec<Vec2Event> {
    static bool Read(const Json& j, Vec2Event& e, LoadContext& ctx) {
        return Codec<std::vector<EventBinding>>::Read(j, e.bindings, ctx);
    }
    static Json Write(const Vec2Event& e) { return Codec<std::vector<EventBinding>>::Write(e.bindings); }
};

// ---- components ----

// Scales its object's local scale by the fingers' pinch.
class PinchScale : public Component {
  public:
    static void Describe(Schema<PinchScale>& s);
    void Update() override;

    float sensitivity = 1;  // the pinch ratio is raised to this power
    float dampening = -1;

  private:
    float pendingLog_ = 0;  // ln of the scale factor still to apply
};

// Keeps each axis of its object's local scale within the bounds that are on, after every frame.
class ScaleConstraint : public Component {
  public:
    static void Describe(Schema<ScaleConstraint>& s);
    void LateUpdate() override { Apply(); }
    void Apply();

    bool useMinimum = false;
    Vec3 minimum{1, 1, 1};
    bool useMaximum = false;
    Vec3 maximum{1, 1, 1};
};

// Turns its object in its own local space: axisA for the first component of a delta (horizontal finger
// movement), axisB for the second (vertical). Degrees = delta * multiplier, times the frame time when
// scaleByTime.
class ManualRotate : public Component {
  public:
    static void Describe(Schema<ManualRotate>& s);
    void LateUpdate() override;

    void RotateAB(Vec2 delta);
    void RotateA(float delta);
    void RotateB(float delta);
    // Drops what is still to come.
    void StopRotation() { pending_ = {0, 0}; }
    Vec2 pending() const { return pending_; }

    Vec3 axisA{0, -1, 0};
    Vec3 axisB{1, 0, 0};
    float multiplier = 1;
    float dampening = 10;
    bool scaleByTime = true;

  private:
    Vec2 pending_{0, 0};  // degrees about axisA and axisB not yet applied
};

// Each frame with fingers down (exactly requiredFingerCount of them, when that is above 0), raises
// onDelta with the fingers' average movement times multiplier.
class FingerUpdate : public Component {
  public:
    static void Describe(Schema<FingerUpdate>& s);
    void Update() override;

    float multiplier = 1;
    int requiredFingerCount = 0;
    Vec2Event onDelta;
};

// "PinchScale", "ScaleConstraint", "ManualRotate", "FingerUpdate".
void RegisterGestureComponents();

}  // namespace engine
