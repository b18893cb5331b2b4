// Tweens on the manual clock: timing, delays, loops, eases, killing (by target, all, from inside a
// callback), links to destroyed objects, time scale, and the transform helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.1f;

class Tweening : public ::testing::Test {
  protected:
    // Records every value a tween applies to `value`.
    Tween Track(float from, float to, float duration) {
        return tweens.To(&value, from, to, duration, [this](float v) {
            value = v;
            seen.push_back(v);
        });
    }
    void Run(double seconds) { engine.RunFor(seconds, kFrame); }

    Engine engine;
    Tweens& tweens = Tweens::Of(engine);
    float value = -1;
    std::vector<float> seen;
    int completed = 0;
};

TEST_F(Tweening, RunsFromStartToEndAndCompletesOnce) {
    Track(0, 10, 1).OnComplete([&] { ++completed; });
    Run(0.5);
    EXPECT_NEAR(value, 5, 1e-4f);
    EXPECT_TRUE(tweens.IsTweening(&value));
    Run(0.5);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens.IsTweening(&value));
    Run(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

struct Starter : Component {
    std::function<void()> fn;
    void Update() override {
        if (fn) std::exchange(fn, nullptr)();
    }
};

TEST_F(Tweening, ATweenMadeDuringAFrameCountsFromTheNext) {
    // Like a routine's wait: the frame that makes it shows the start value and adds no time.
    auto* starter = engine.CreateObject("Starter")->AddComponent<Starter>();
    starter->fn = [&] { Track(0, 1, 1).OnComplete([&] { ++completed; }); };
    engine.Frame(kFrame);
    EXPECT_EQ(seen, std::vector<float>{0});
    Run(0.9);
    EXPECT_EQ(completed, 0);
    Run(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.size(), 11u);
}

TEST_F(Tweening, DelayComesOnceBeforeTheFirstLoop) {
    Track(0, 1, 1).SetDelay(0.5f).SetLoops(2);
    Run(0.4);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(tweens.IsTweening(&value));
    Run(0.6);  // 0.5 s into the first loop
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    Run(1.0);
    EXPECT_NEAR(value, 0.5f, 1e-4f);  // the second loop, no second delay
    Run(0.5);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(Tweening, LoopKinds) {
    struct Case {
        LoopType type;
        int loops;
        int frames;  // of 0.1 s
        float expected;
        bool active;
    } cases[] = {
        {LoopType::Restart, 3, 25, 0.5f, true},
        {LoopType::Restart, 3, 30, 1.0f, false},
        {LoopType::Yoyo, 2, 13, 0.7f, true},   // on its way back
        {LoopType::Yoyo, 2, 20, 0.0f, false},  // back where it began
        {LoopType::Incremental, 3, 25, 2.5f, true},
        {LoopType::Incremental, -1, 1000, 100.0f, true},  // forever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.type) << " x" << c.loops << " after " << c.frames << " frames");
        tweens.KillAll();
        completed = 0;
        Tween t = Track(0, 1, 1).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
        for (int i = 0; i < c.frames; ++i) engine.Frame(kFrame);
        EXPECT_NEAR(value, c.expected, 2e-3f);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(completed, c.active ? 0 : 1);
    }
}

TEST_F(Tweening, EasesKeepTheirEndsAndBendTheMiddle) {
    struct Case {
        Ease ease;
        float middle;
    } cases[] = {{Ease::Linear, 0.5f}, {Ease::InOutSine, 0.5f}, {Ease::OutQuad, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.ease));
        tweens.KillAll();
        seen.clear();
        Track(0, 1, 1).SetEase(c.ease);
        Run(0.5);
        EXPECT_NEAR(value, c.middle, 1e-4f);
        Run(0.5);
        EXPECT_FLOAT_EQ(value, 1);
    }
    // InOutSine is slow at the ends: a quarter of the time covers less than a quarter of the way.
    tweens.KillAll();
    Track(0, 1, 1).SetEase(Ease::InOutSine);
    Run(0.3);
    EXPECT_LT(value, 0.25f);
}

TEST_F(Tweening, KillByTargetLeavesOthersAlone) {
    float other = 0;
    Track(0, 1, 1);
    Track(5, 6, 1).SetDelay(2);  // a delayed one counts as tweening its target
    tweens.To(&other, 0, 1, 1, [&](float v) { other = v; });
    EXPECT_EQ(tweens.Kill(&value), 2);
    EXPECT_FALSE(tweens.IsTweening(&value));
    EXPECT_TRUE(tweens.IsTweening(&other));
    Run(3);
    EXPECT_TRUE(seen.empty());
    EXPECT_FLOAT_EQ(other, 1);
}

TEST_F(Tweening, KillWithCompleteJumpsToTheEnd) {
    Tween t = Track(0, 10, 1).SetLoops(3, LoopType::Incremental).OnComplete([&] { ++completed; });
    Run(0.5);
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 30);
    EXPECT_EQ(completed, 1);
    t.Kill(true);  // a handle of an ended tween does nothing
    t.SetDelay(1).SetLoops(-1).OnComplete([&] { completed += 100; });
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tween().SetDelay(1).IsActive(), false);

    // Without complete: frozen where it was, no callback.
    Tween u = Track(0, 10, 1).OnComplete([&] { ++completed; });
    Run(0.5);
    u.Kill();
    float where = value;
    Run(1);
    EXPECT_EQ(value, where);
    EXPECT_EQ(completed, 1);
}

TEST_F(Tweening, CallbacksMayKillAndStartTweens) {
    float a = 0, b = 0, c = 0;
    Tween tb = tweens.To(&b, 0, 1, 5, [&](float v) { b = v; });
    // A's completion kills B and starts C; C's first value kills everything, itself included.
    tweens.To(&a, 0, 1, 0.5f, [&](float v) { a = v; }).OnComplete([&] {
        tweens.Kill(&b);
        tweens.To(&c, 0, 1, 1, [&](float v) {
            c = v;
            if (v > 0.25f) tweens.KillAll();
        });
    });
    Run(0.7);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_TRUE(tweens.IsTweening(&c));
    Run(1);
    EXPECT_GT(c, 0.25f);
    EXPECT_LT(c, 0.5f);
    EXPECT_EQ(tweens.activeCount(), 0);

    // A tween that kills itself from its own apply.
    Tween self;
    self = tweens.To(&a, 0, 1, 1, [&](float) { self.Kill(true); });
    Run(0.2);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(Tweening, ALinkedTweenEndsWithItsObjectWithoutTouchingIt) {
    SceneObject* icon = engine.CreateObject("Loader");
    int applied = 0;
    Tween t =
        tweens
            .To(icon, 0, 1, 1,
                [&, icon](float v) {
                    ++applied;
                    icon->transform().localScale = {v, v, v};  // freed memory if called after destruction
                })
            .SetLink(icon)
            .OnComplete([&] { ++completed; });
    Run(0.3);
    engine.Destroy(icon);
    engine.Frame(kFrame);  // destruction happens at the end of this frame
    int before = applied;
    Run(1);
    EXPECT_EQ(applied, before);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tweens.IsTweening(icon));

    // Transform helpers link themselves.
    SceneObject* box = engine.CreateObject("Box");
    Tween move = MoveTo(box->transform(), {10, 0, 0}, 1);
    Run(0.3);
    engine.Destroy(box);
    Run(1);
    EXPECT_FALSE(move.IsActive());
}

TEST_F(Tweening, TimeScaleHoldsScaledTweensOnly) {
    float realTime = 0;
    Track(0, 1, 1);
    tweens.To(&realTime, 0, 1, 1, [&](float v) { realTime = v; }).SetUpdate(true);
    engine.time().timeScale = 0;
    Run(0.5);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_NEAR(realTime, 0.5f, 1e-4f);
    engine.time().timeScale = 2;
    Run(0.2);
    EXPECT_NEAR(value, 0.4f, 1e-4f);
    EXPECT_NEAR(realTime, 0.7f, 1e-4f);
}

TEST_F(Tweening, PauseAllAndPlayAll) {
    Track(0, 1, 1);
    Run(0.3);
    tweens.PauseAll();
    Run(1);
    EXPECT_NEAR(value, 0.3f, 1e-4f);
    tweens.PlayAll();
    Run(0.3);
    EXPECT_NEAR(value, 0.6f, 1e-4f);
}

TEST_F(Tweening, TheLoaderIconTurnsOnWithoutEnd) {
    SceneObject* icon = engine.CreateObject("LoaderIcon");
    RotateZ(icon->transform(), 0, 100, 1).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
    Run(2.5);
    EXPECT_NEAR(icon->transform().localEulerAngles().z, 250, 0.05f);
    Run(2);
    EXPECT_NEAR(icon->transform().localEulerAngles().z, 90, 0.05f);  // 450 degrees turned
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_FALSE(tweens.IsTweening(&icon->transform()));
}

TEST_F(Tweening, MoveAndScaleStartFromWhereTheTransformIsWhenTheyStart) {
    SceneObject* box = engine.CreateObject("Box");
    box->transform().localScale = {2, 2, 2};
    ScaleTo(box->transform(), {4, 4, 4}, 1).SetDelay(1);
    MoveTo(box->transform(), {10, 0, 0}, 1).SetDelay(1);
    Run(0.5);
    box->transform().SetPosition({0, 0, 2});  // moved during the delay: the tween starts from here
    Run(1);
    EXPECT_NEAR(box->transform().localScale.x, 3, 1e-3f);
    EXPECT_NEAR(box->transform().position().x, 5, 1e-3f);
    EXPECT_NEAR(box->transform().position().z, 1, 1e-3f);
    Run(1);
    EXPECT_NEAR(box->transform().localScale.x, 4, 1e-4f);
    EXPECT_NEAR(box->transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(box->transform().position().z, 0, 1e-4f);
}

TEST_F(Tweening, RotateToTurnsTheShortWayAndCompletesOnArrival) {
    SceneObject* card = engine.CreateObject("Card");
    card->transform().SetLocalEulerAngles({0, 0, 350});
    RotateTo(card->transform(), {0, 0, 10}, 1).OnComplete([&] { ++completed; });
    Run(0.5);
    float z = card->transform().localEulerAngles().z;
    EXPECT_TRUE(z > 355 || z < 5) << z;  // through 0, not back through 180
    EXPECT_EQ(completed, 0);
    Run(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(card->transform().localEulerAngles().z, 10, 0.01f);

    // The face-down flip, from face up and back.
    card->transform().SetLocalEulerAngles({-90, 0, 0});
    RotateTo(card->transform(), {-90, 0, 180}, 1);
    Run(1.1);
    Vec3 up = Rotate(card->transform().localRotation, {0, 1, 0});
    Vec3 expected = Rotate(QuatFromEuler({-90, 0, 180}), {0, 1, 0});
    EXPECT_NEAR(glm::distance(up, expected), 0, 1e-4f);
}

TEST(TweenServices, EachEngineHasItsOwn) {
    float v = 0;
    {
        Engine first;
        Tweens& a = Tweens::Of(first);
        EXPECT_EQ(&a, &Tweens::Of(first));
        a.To(&v, 0, 1, 1, [&](float x) { v = x; });
        Engine second;
        EXPECT_NE(&Tweens::Of(second), &a);
        EXPECT_FALSE(Tweens::Of(second).IsTweening(&v));
        first.RunFor(0.5, kFrame);
    }
    // A new engine (perhaps at the same address) starts with none.
    Engine third;
    EXPECT_EQ(Tweens::Of(third).activeCount(), 0);
    Tweens::Of(third).DelayedCall(nullptr, 0.3f, [&] { v = 42; });
    third.RunFor(0.2, kFrame);
    EXPECT_NE(v, 42);
    third.RunFor(0.2, kFrame);
    EXPECT_EQ(v, 42);
}

}  // namespace
