// Touch gestures: pinch to scale under a scale constraint, dampened manual rotation fed by finger
// deltas, on the engine's manual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Gestures.h"
#include "engine/reflect/Registry.h"

using namespace engine;

namespace {

// A fixed step of a sixtieth of a second, passed to each frame by hand, so dampened results do not
// depend on the speed of the machine.
constexpr float kDt = 1.0f / 60.0f;

// A holder as the cards get it: pinch, constraint (1..2), rotation (dampening 10), finger updates.
struct Holder {
    Engine e;
    SceneObject* object = nullptr;
    PinchScale* pinch = nullptr;
    ScaleConstraint* constraint = nullptr;
    ManualRotate* rotate = nullptr;
    FingerUpdate* fingers = nullptr;

    explicit Holder(float multiplier = 5) {
        // Comes before the binding below refers to ManualRotate by name. It runs for each Holder,
        // so registering must bear being repeated.
        RegisterGestureComponents();
        e.input().multiTouchEnabled = true;
        object = e.CreateObject("holder");
        pinch = object->AddComponent<PinchScale>();
        constraint = object->AddComponent<ScaleConstraint>();
        constraint->useMinimum = constraint->useMaximum = true;
        constraint->minimum = {1, 1, 1};
        constraint->maximum = {2, 2, 2};
        rotate = object->AddComponent<ManualRotate>();
        rotate->multiplier = multiplier;
        fingers = object->AddComponent<FingerUpdate>();
        EventBinding b;
        b.target = object;
        b.component = "ManualRotate";
        b.op = "RotateAB";
        // The binding has no argument of its own, so RotateAB works on the delta that the event is
        // raised with.
        fingers->onDelta.bindings.push_back(b);
        e.Frame(kDt);
    }
    // One frame spreads two fingers by the factor, and the next lifts the same fingers, so a
    // following Pinch starts as a new gesture and its factor multiplies the scale already reached.
    void Pinch(float factor) {
        e.input().QueueTouches(PinchTouches({500, 400}, 200, factor));
        e.Frame(kDt);
        e.input().QueueTouches(LiftedTouches(PinchTouches({500, 400}, 200, factor)));
        e.Frame(kDt);
    }
    void Drag(Vec2 delta) {
        e.input().QueueTouches(DragTouches({100, 100}, delta));
        e.Frame(kDt);
        e.input().QueueTouches(LiftedTouches(DragTouches({100, 100}, delta)));
        e.Frame(kDt);
    }
    Vec3 scale() const { return object->transform().localScale; }
};

float AngleBetween(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle: for a quarter turn it is 0.7071, whose arc cosine
    // of 45 degrees is doubled to 90. The min keeps a rounding error above 1 from turning acos
    // into NaN.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}

}  // namespace

TEST(Gestures, FingerArithmetic) {
    EXPECT_FLOAT_EQ(PinchRatio(PinchTouches({0, 0}, 100, 1.5f)), 1.5f);
    EXPECT_FLOAT_EQ(PinchRatio(PinchTouches({10, 20}, 300, 0.25f)), 0.25f);
    EXPECT_FLOAT_EQ(PinchRatio(DragTouches({0, 0}, {5, 5})), 1.0f);  // one finger
    EXPECT_FLOAT_EQ(PinchRatio(PinchTouches({0, 0}, 0, 2)), 1.0f);   // no spread
    auto cancelled = PinchTouches({0, 0}, 100, 2);
    // A cancelled finger no longer counts, which leaves one, and a ratio needs two, so it falls
    // back to the neutral 1.
    cancelled[1].phase = TouchPhase::Canceled;
    EXPECT_FLOAT_EQ(PinchRatio(cancelled), 1.0f);
    EXPECT_EQ(FingerCount(cancelled), 1);

    std::vector<Touch> two = DragTouches({0, 0}, {10, 0});
    two.push_back(DragTouches({50, 50}, {0, -20})[0]);
    // The delta is the mean over the fingers: (10, 0) and (0, -20) give (5, -10). With no fingers
    // it is zero, with no division by their number.
    EXPECT_EQ(FingerDelta(two), Vec2(5, -10));
    EXPECT_EQ(FingerDelta({}), Vec2(0, 0));

    // A negative dampening means none, so the whole change is applied at once. For 10 at this step
    // the factor is about 0.15, and with no time passed it is 0.
    EXPECT_FLOAT_EQ(DampenFactor(-1, kDt), 1.0f);
    EXPECT_NEAR(DampenFactor(10, kDt), 1 - std::exp(-10 * kDt), 1e-6);
    EXPECT_FLOAT_EQ(DampenFactor(10, 0), 0.0f);
}

TEST(Gestures, PinchingScalesWithinTheConstraintOnEveryAxis) {
    // The cases with two pinches tell a clamped scale from a hidden running total: 3 is held at 2,
    // and 0.75 of that is 1.5, where 0.75 of 3 would be 2.25 and stay at the limit.
    struct Case {
        std::vector<float> pinches;
        float scale;
    } cases[] = {
        {{1.5f}, 1.5f},        {{1.5f, 1.2f}, 1.8f}, {{3.0f}, 2.0f},  // stops at twice the size
        {{3.0f, 0.75f}, 1.5f},                                        // from the clamped 2, not from 3
        {{0.3f}, 1.0f},                                               // stops at the initial size
        {{0.5f, 1.5f}, 1.5f},                                         // from the clamped 1
    };
    for (auto& c : cases) {
        Holder h;
        for (float f : c.pinches) h.Pinch(f);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(h.scale()[axis], c.scale, 1e-4) << c.pinches.size();
    }
}

TEST(Gestures, PinchNeedsMultiTouchAndTwoFingers) {
    Holder h;
    h.e.input().multiTouchEnabled = false;
    h.Pinch(1.5f);
    EXPECT_EQ(h.scale(), Vec3(1, 1, 1));
    h.e.input().multiTouchEnabled = true;
    h.Drag({40, 0});
    EXPECT_EQ(h.scale(), Vec3(1, 1, 1));
}

TEST(Gestures, DampenedPinchEasesInToTheSameScale) {
    Holder h;
    h.pinch->dampening = 10;
    h.e.input().QueueTouches(PinchTouches({500, 400}, 200, 1.6f));
    h.e.Frame(kDt);
    float first = h.scale().x;
    EXPECT_GT(first, 1.0f);
    // The factor for one frame is about 0.15, and that share of the 0.6 to be gained is roughly
    // 0.09, well inside these bounds.
    EXPECT_LT(first, 1.2f);
    h.e.input().QueueTouches(LiftedTouches(PinchTouches({500, 400}, 200, 1.6f)));
    // The fingers are already lifted, so the rest of the growth has to come from what the pinch
    // still holds, not from new touches.
    h.e.RunFor(3, kDt);
    EXPECT_NEAR(h.scale().x, 1.6f, 1e-3);
}

TEST(Gestures, DraggingTurnsAboutTheDownAndRightAxesScaledByTimeAndMultiplier) {
    struct Case {
        float multiplier;
        Vec2 delta;
    } cases[] = {{5, {30, 0}}, {1, {30, 0}}, {5, {0, -12}}, {5, {24, 36}}};
    for (auto& c : cases) {
        Holder h(c.multiplier);
        h.Drag(c.delta);
        // Dampened: only part of the turn comes in the drag's own frame.
        Vec2 degrees = c.delta * c.multiplier * kDt;
        Quat full = AngleAxis(degrees.x, {0, -1, 0}) * AngleAxis(degrees.y, {1, 0, 0});
        float total = AngleBetween(Quat{1, 0, 0, 0}, full);
        float soFar = AngleBetween(Quat{1, 0, 0, 0}, h.object->transform().localRotation);
        // Drag runs two frames, and at dampening 10 these apply 1 - exp(-20 / 60), about 0.28 of
        // the turn, which lies between the two bounds.
        EXPECT_GT(soFar, 0.1f * total);
        EXPECT_LT(soFar, 0.5f * total);
        h.e.RunFor(2, kDt);
        // Turns about two axes applied in small steps differ from one turn about each by a hair.
        EXPECT_LT(AngleBetween(h.object->transform().localRotation, full),
                  c.delta.x && c.delta.y ? 0.1f : 0.001f)
            << c.multiplier << " " << c.delta.x << "," << c.delta.y;
        // Exactly zero, although easing alone only ever approaches it, so the last small remainder
        // has to be dropped.
        EXPECT_EQ(h.rotate->pending(), Vec2(0, 0));
    }
}

TEST(Gestures, RotationIsInTheHoldersOwnSpaceAndUndampenedWhenAsked) {
    Holder h;
    h.object->transform().localRotation = AngleAxis(90, {0, 0, 1});
    h.rotate->dampening = -1;
    h.rotate->scaleByTime = false;
    h.rotate->multiplier = 1;
    h.rotate->RotateA(30);
    h.e.Frame(kDt);
    // The new turn stands on the right of the starting rotation, which applies it about the
    // holder's own axes; the other order would turn about the parent's.
    Quat expected = AngleAxis(90, {0, 0, 1}) * AngleAxis(30, {0, -1, 0});
    EXPECT_LT(AngleBetween(h.object->transform().localRotation, expected), 0.01f);
    h.rotate->dampening = 10;
    h.rotate->RotateB(30);
    // Called before a frame has run, so the queued 30 degrees are thrown away whole and the
    // rotation stays as it was.
    h.rotate->StopRotation();
    h.e.RunFor(1, kDt);
    EXPECT_LT(AngleBetween(h.object->transform().localRotation, expected), 0.01f);
}

TEST(Gestures, FingerUpdateHonoursTheRequiredFingerCount) {
    Holder h;
    std::vector<Vec2> deltas;
    // Removes the rotation binding, leaving the listener below as the only receiver of the deltas.
    h.fingers->onDelta.bindings.clear();
    h.fingers->onDelta.AddListener([&](Vec2 d) { deltas.push_back(d); });
    h.fingers->requiredFingerCount = 1;
    h.fingers->multiplier = 2;
    h.e.input().QueueTouches(PinchTouches({0, 0}, 100, 2));
    h.e.Frame(kDt);
    h.e.input().QueueTouches(DragTouches({0, 0}, {3, 4}));
    h.e.Frame(kDt);
    h.e.input().QueueTouches({});
    h.e.Frame(kDt);
    // Only the middle frame reports: the pinch has two fingers where one is required, the drag
    // gives (3, 4) times 2, and the frame without touches adds no zero entry.
    EXPECT_EQ(deltas, (std::vector<Vec2>{{6, 8}}));
}

TEST(Gestures, FieldsAndOperationsAreReachableByName) {
    RegisterGestureComponents();
    Engine e;
    auto* o = e.CreateObject("holder");
    auto& r = Registry::Instance();
    auto* constraint = o->AddComponent<ScaleConstraint>();
    auto* rotate = o->AddComponent<ManualRotate>();
    LoadContext ctx;
    ctx.engine = &e;
    EXPECT_TRUE(r.SetField(*constraint, "maximum", Json::array({2, 2, 2}), ctx)) << ctx.error;
    EXPECT_TRUE(r.SetField(*constraint, "useMaximum", true, ctx)) << ctx.error;
    EXPECT_TRUE(r.SetField(*rotate, "multiplier", 5, ctx)) << ctx.error;
    EXPECT_EQ(constraint->maximum, Vec3(2, 2, 2));
    EXPECT_FLOAT_EQ(rotate->dampening, 10);  // the default the cards rely on
    rotate->scaleByTime = false;
    Json delta = Json::array({1, 2});
    EXPECT_TRUE(r.Call(*rotate, "RotateAB", &delta));
    // With scaling by time off, the delta (1, 2) is multiplied by 5 alone. It is read before a
    // frame runs, while nothing has been used up yet.
    EXPECT_EQ(rotate->pending(), Vec2(5, 10));
}
