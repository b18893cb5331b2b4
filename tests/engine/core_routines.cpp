// Routine semantics: synchronous start, each kind of wait, nesting, stopping, ownership.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Coroutines run on a component while the engine is stepped by hand, and the words they log show
// when each was resumed. Starting one runs it to its first wait at once; later frames resume it
// when that wait is over, and it leaves the engine's count when it finishes or is stopped. The
// test sets flag to release the conditional wait, and has to store selfId before the next frame,
// because StopsItself reads it after its first wait. The last test checks instead that a stopped
// routine frees what it holds.
struct Host : Component {
    std::vector<std::string> log;
    bool flag = false;
    RoutineId selfId = 0;

    Routine Steps() {
        log.push_back("start");
        co_await NextFrame{};
        log.push_back("frame");
        co_await Seconds{0.5f};
        log.push_back("seconds");
        // The condition lives in the routine's own frame for the whole wait and reads flag through
        // this, so the component has to outlive it.
        Until flagged{[this] { return flag; }};
        co_await flagged;
        log.push_back("until");
        co_await Inner();
        log.push_back("after inner");
    }
    Routine Inner() {
        log.push_back("inner");
        co_await NextFrame{};
        log.push_back("inner done");
    }
    Routine StopsItself() {
        // The id is known only after StartRoutine returns, so the routine has to wait once before
        // it can stop itself.
        co_await NextFrame{};
        log.push_back("a");
        StopRoutine(selfId);
        log.push_back("b");  // runs: a stop takes effect at the next wait
        co_await NextFrame{};
        log.push_back("never");
    }
    // The stop covers the calling routine as well, so its second wait does not return.
    Routine StopsAll() {
        co_await NextFrame{};
        StopAllRoutines();
        co_await NextFrame{};
        log.push_back("never");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }
    Routine Timed(float s) {
        co_await Seconds{s};
        log.push_back("timed");
    }
    Routine Unscaled(float s) {
        co_await RealSeconds{s};
        log.push_back("real");
    }
};

class Routines : public ::testing::Test {
protected:
    Engine e;
    // Uses e, and h uses o, so the three members have to stay in this order.
    SceneObject* o = e.CreateObject("host");
    Host* h = o->AddComponent<Host>();
};

TEST_F(Routines, RunToFirstWaitThenAcrossFrames) {
    h->StartRoutine(h->Steps());
    EXPECT_EQ(h->log, (std::vector<std::string>{"start"})) << "a routine runs synchronously to its first wait";
    e.Frame();
    EXPECT_EQ(h->log.back(), "frame");
    // 0.45 s is short of the half second; the next 0.1 s makes 0.55 s and ends the wait.
    e.RunFor(0.45);
    EXPECT_EQ(h->log.back(), "frame");
    e.RunFor(0.1);
    EXPECT_EQ(h->log.back(), "seconds");
    // A condition has no time limit: with flag still false, a further second changes nothing.
    e.RunFor(1);
    EXPECT_EQ(h->log.back(), "seconds");
    h->flag = true;
    e.Frame();
    // The nested routine starts at once and its caller goes on in the frame it finishes.
    EXPECT_EQ(h->log.back(), "inner");
    e.Frame();
    EXPECT_EQ(h->log, (std::vector<std::string>{"start", "frame", "seconds", "until", "inner", "inner done", "after inner"}));
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Routines, StopFromInsideTakesEffectAtTheNextWait) {
    h->StartRoutine(h->Forever());
    h->selfId = h->StartRoutine(h->StopsItself());
    e.Frame();
    e.Frame();
    // Forever was started first and so ticks first. The second frame adds just its tick, because
    // the other routine ended at its wait.
    EXPECT_EQ(h->log, (std::vector<std::string>{"tick", "a", "b", "tick"}));
    EXPECT_EQ(e.routineCount(), 1u);
}

TEST_F(Routines, StopAllFromInsideEndsEveryRoutineOfTheComponent) {
    h->StartRoutine(h->Forever());
    h->StartRoutine(h->StopsAll());
    e.Frame();
    e.Frame();
    // Forever had its turn before the stop in the first frame, hence one tick and none in the
    // second.
    EXPECT_EQ(h->log, (std::vector<std::string>{"tick"}));
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Routines, EndWithTheirComponentAndOnDeactivation) {
    h->StartRoutine(h->Forever());
    e.Frame();
    h->SetEnabled(false);
    e.Frame();
    EXPECT_EQ(h->log.size(), 2u) << "a disabled component's routines go on";
    // The count is read without running a frame, so deactivation has to end the routines at once.
    o->SetActive(false);
    EXPECT_EQ(e.routineCount(), 0u) << "deactivating the object ends them";
    o->SetActive(true);
    // A new routine is needed, since activating the object again does not bring the old one back.
    h->StartRoutine(h->Forever());
    e.Destroy(o);
    e.Frame();
    EXPECT_EQ(e.routineCount(), 0u);

    auto* other = e.CreateObject("other");
    auto* h2 = other->AddComponent<Host>();
    other->SetActive(false);
    EXPECT_EQ(h2->StartRoutine(h2->Forever()), 0u) << "an inactive object cannot start routines";
}

TEST_F(Routines, SecondsFollowTimeScaleAndRealSecondsDoNot) {
    e.time().timeScale = 0.5f;
    h->StartRoutine(h->Timed(1.0f));
    h->StartRoutine(h->Unscaled(1.0f));
    // At half scale 1.05 s of real time is 0.525 s of game time, so only the real wait is over.
    // After 2.05 s the game has run 1.025 s and the other ends too.
    e.RunFor(1.05);
    EXPECT_EQ(h->log, (std::vector<std::string>{"real"}));
    e.RunFor(1.0);
    EXPECT_EQ(h->log, (std::vector<std::string>{"real", "timed"}));
    e.time().timeScale = 0;
    h->StartRoutine(h->Timed(0.1f));
    e.RunFor(5);
    EXPECT_EQ(h->log.size(), 2u) << "a frozen game never reaches a game-time wait";
}

TEST_F(Routines, EndOfFrameAwaitedAtTheEndWaitsForTheNextFrame) {
    // After the first pass the routine asks for EndOfFrame while the end of a frame is being
    // handled. If that were met in the same frame, the list would read 1, 1, 1.
    struct Eof : Component {
        int ends = 0;
        std::vector<std::uint64_t> frames;
        Routine Run() {
            for (int i = 0; i < 3; ++i) {
                co_await EndOfFrame{};
                frames.push_back(engine().frameCount());
            }
        }
    };
    auto* c = o->AddComponent<Eof>();
    c->StartRoutine(c->Run());
    e.Frame();
    e.Frame();
    e.Frame();
    EXPECT_EQ(c->frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

}  // namespace

namespace {

// A routine stopped while it waits on a condition that owns heap memory must release it exactly once.
TEST(RoutineConditions, NamedConditionOwningMemorySurvivesAStopWhileWaiting) {
    struct Owner : engine::Component {
        // The pointer is held by the routine's parameter and again by the lambda's capture, and
        // the long text adds a heap block of its own. The token stays 1, so the condition is never
        // met and the wait ends only by the stop.
        engine::Routine Wait(std::shared_ptr<int> p) {
            std::string text = "a text longer than the small-string buffer";
            engine::Until ready{[p, text] { return *p == 2 && !text.empty(); }};
            co_await ready;
        }
    };
    engine::Engine e;
    auto* o = e.CreateObject("o");
    auto* c = o->AddComponent<Owner>();
    auto token = std::make_shared<int>(1);
    c->StartRoutine(c->Wait(token));
    e.Frame();
    EXPECT_GT(token.use_count(), 1) << "the waiting routine holds copies";
    // Deactivating destroys the waiting routine without a further frame. A copy left behind would
    // keep the count above 1.
    o->SetActive(false);
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
