// Animators (states, parameters, triggers and transitions) and single-clip animations on the
// manual clock.
#include <gtest/gtest.h>

#include "engine/anim/Anim.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

using namespace engine;

namespace {

// Seconds per frame. A tenth has no exact float value, so times summed over several frames are
// compared with a tolerance.
constexpr float kFrame = 0.1f;

// Googletest builds a new fixture for each test, so objects, game time and time scale never carry
// over from one test to the next.
class Animators : public ::testing::Test {
  protected:
    Animator* Make(const std::string& defaultState = "") {
        auto* obj = engine.CreateObject("Lock");
        obj->SetActive(false);  // fields first, as a scene file sets them before Awake
        auto* a = obj->AddComponent<Animator>();
        a->states = {"Idle", "Lock Anim", "Unlock Anim"};
        a->defaultState = defaultState;
        // Each entry is from, to and the parameter that fires it; an empty from matches whichever
        // state is current.
        a->transitions = {
            {"Lock Anim", "Unlock Anim", "Open"}, {"", "Idle", "Reset"}, {"Idle", "Lock Anim", "Locked"}};
        obj->SetActive(true);
        return a;
    }
    Engine engine;
};

// No frame runs before the first checks, so activation alone must enter the default state. An
// empty default means the first one listed, here Idle.
TEST_F(Animators, StartInTheDefaultStateAndPlayKnownStatesOnly) {
    EXPECT_EQ(Make()->currentState(), "Idle");
    Animator* a = Make("Lock Anim");
    EXPECT_EQ(a->currentState(), "Lock Anim");

    engine.RunFor(0.5, kFrame);
    EXPECT_NEAR(a->currentStateTime(), 0.5f, 1e-4f);
    a->Play("Lock Anim");  // the same state runs again from its beginning
    EXPECT_EQ(a->currentStateTime(), 0);

    // Marks the present end of the log, so the search below sees only what Play writes. An unknown
    // state is logged by name and leaves the current one running.
    auto from = Log::NextSequence();
    a->Play("Shuttle");
    EXPECT_TRUE(Log::Contains("Shuttle", from));
    EXPECT_EQ(a->currentState(), "Lock Anim");
}

// Normalized time is state time over state length: 1 s of 2 s gives 0.5. It may pass 1, and a
// state without a length reports 1 at once, so code waiting for the end does not hang.
TEST_F(Animators, NormalizedTimeTellsWhenAStateHasPlayedThrough) {
    Animator* a = Make("Lock Anim");
    a->stateLengths = {{"Lock Anim", 2.0f}};
    EXPECT_EQ(a->CurrentStateLength(), 2.0f);
    engine.RunFor(1.0, kFrame);
    EXPECT_NEAR(a->NormalizedTime(), 0.5f, 1e-3f);
    engine.RunFor(1.05, kFrame);
    EXPECT_GE(a->NormalizedTime(), 1.0f);
    a->Play("Idle");  // no length: nothing to wait for
    EXPECT_EQ(a->CurrentStateLength(), 0);
    EXPECT_EQ(a->NormalizedTime(), 1.0f);
}

TEST_F(Animators, TriggersFireTheirTransitionOnceAndWaitUntilOneMatches) {
    Animator* a = Make();
    a->SetTrigger("Open");  // no transition from Idle uses it: it stays set
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_TRUE(a->IsTriggerSet("Open"));

    a->SetBool("Locked", true);
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "Lock Anim");
    // Locked is cleared by hand so that the Idle to Lock Anim transition cannot fire when the test
    // comes back to Idle further down.
    a->SetBool("Locked", false);
    engine.Frame(kFrame);  // the waiting trigger now matches and is used up
    EXPECT_EQ(a->currentState(), "Unlock Anim");
    EXPECT_FALSE(a->IsTriggerSet("Open"));

    // A trigger withdrawn before the next frame has no effect; otherwise the any-state transition
    // would lead to Idle here.
    a->SetTrigger("Reset");
    a->ResetTrigger("Reset");
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "Unlock Anim");

    // From any state, but never into the state it is in.
    a->SetBool("Reset", true);
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "Idle");
    // Reset is still true here. If it led from Idle into Idle, each frame would restart the state
    // and its time would stay near 0 instead of reaching 0.3.
    engine.RunFor(0.3, kFrame);
    EXPECT_NEAR(a->currentStateTime(), 0.3f, 1e-4f);
}

// Make declares no parameters: setting one is enough to create it, and a bool that was never set
// reads as false.
TEST_F(Animators, ParametersReadBackByKind) {
    Animator* a = Make();
    a->SetInteger("Count", 3);
    a->SetFloat("Speed", 0.25f);
    a->SetBool("On", true);
    EXPECT_EQ(a->GetInteger("Count"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
    EXPECT_TRUE(a->GetBool("On"));
    EXPECT_FALSE(a->GetBool("Unset"));
    EXPECT_FALSE(a->IsTriggerSet("On"));  // a bool is no trigger
}

// Speed scales state time, so 1 s at 0.5 counts as 0.5 s. While disabled, neither time nor
// transitions advance, but parameters are kept: Locked, set during the pause, fires in the first
// frame after it.
TEST_F(Animators, DisabledOrSlowedAnimatorsKeepTheirPace) {
    Animator* a = Make();
    a->speed = 0.5f;
    engine.RunFor(1, kFrame);
    EXPECT_NEAR(a->currentStateTime(), 0.5f, 1e-4f);

    a->SetEnabled(false);
    a->SetBool("Locked", true);
    engine.RunFor(1, kFrame);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_NEAR(a->currentStateTime(), 0.5f, 1e-4f);
    a->SetEnabled(true);
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "Lock Anim");

    // Lock Anim was entered in the frame just run, which added no time to it. With game time
    // stopped, the state time must therefore be exactly 0.
    engine.time().timeScale = 0;  // game time
    engine.RunFor(1, kFrame);
    EXPECT_EQ(a->currentStateTime(), 0);
}

TEST_F(Animators, SceneFilesSetStatesTransitionsAndCallPlay) {
    // Registers the component types by name; this has to come before the scene text that names
    // Animator is instantiated.
    RegisterAnimComponents();
    std::string error;
    auto doc = ParseSceneDocument(R"({"objects": [{"name": "Launch", "components": [
        {"type": "Animator", "states": ["idleLaunch", "ShuttleAnim"], "defaultState": "idleLaunch",
         "transitions": [{"from": "ShuttleAnim", "to": "idleLaunch", "when": "Done"}]}]}]})",
                                  "launch.template.json", error);
    ASSERT_TRUE(doc) << error;
    SceneObject* obj = Instantiate(engine, *doc);
    ASSERT_TRUE(obj);
    auto* a = obj->GetComponent<Animator>();
    EXPECT_EQ(a->currentState(), "idleLaunch");
    Json state = "ShuttleAnim";
    // The registry finds the method by its name and takes the argument as JSON, so no compile-time
    // knowledge of Animator is needed for the call.
    EXPECT_TRUE(Registry::Instance().Call(*a, "Play", &state));
    EXPECT_EQ(a->currentState(), "ShuttleAnim");
    Json trigger = "Done";
    EXPECT_TRUE(Registry::Instance().Call(*a, "SetTrigger", &trigger));
    engine.Frame(kFrame);
    EXPECT_EQ(a->currentState(), "idleLaunch");
}

// Writes what it hears into a shared journal, as "<name> enter|update|exit".
struct JournalBehaviour : StateBehaviour {
    // Borrowed from the test, and used without a null check, so it must be set before the first
    // callback.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    void OnStateEnter(Animator&) override { journal->push_back(name + " enter"); }
    void OnStateUpdate(Animator&) override { journal->push_back(name + " update"); }
    void OnStateExit(Animator&) override { journal->push_back(name + " exit"); }
};

TEST_F(Animators, StateBehavioursHearEachVisitOfTheirState) {
    Animator* a = Make();
    std::vector<std::string> journal;
    // Two behaviours share Idle, to show that both are called, in the order they were added. Their
    // fields are filled in after AddComponent, which works because callbacks wait for the next
    // frame.
    for (auto [state, name] : {std::pair{"Idle", "idle"}, {"Lock Anim", "lock"}, {"Idle", "idle2"}}) {
        auto* b = a->object().AddComponent<JournalBehaviour>();
        b->state = state;
        b->name = name;
        b->journal = &journal;
    }
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    a->SetBool("Locked", true);
    engine.Frame(kFrame);
    a->SetBool("Locked", false);
    engine.Frame(kFrame);
    a->Play("Lock Anim");  // the same state again is a new visit
    engine.Frame(kFrame);
    // Frame by frame: the first gives only the enters, the second the updates, the third both
    // exits and then the new state's enter, the fourth its update. The repeated Play adds an exit
    // and an enter, with no update between them.
    EXPECT_EQ(journal, (std::vector<std::string>{"idle enter", "idle2 enter", "idle update", "idle2 update",
                                                 "idle exit", "idle2 exit", "lock enter", "lock update",
                                                 "lock exit", "lock enter"}));

    journal.clear();
    a->SetEnabled(false);  // a paused animator calls nobody
    engine.RunFor(0.5, kFrame);
    EXPECT_TRUE(journal.empty());
    a->SetEnabled(true);
    // Index 1 is the lock behaviour, whose state is the current one; the two Idle behaviours are
    // silent because their state is not running.
    a->object().GetComponents<JournalBehaviour>()[1]->SetEnabled(false);
    engine.Frame(kFrame);
    EXPECT_TRUE(journal.empty());
}

class Animations : public ::testing::Test {
  protected:
    // The fields are set while the object is inactive because activation acts on
    // playAutomatically: the clip is playing before any frame has run.
    Animation* Make(float length, bool automatic) {
        auto* obj = engine.CreateObject("Timer");
        obj->SetActive(false);
        auto* a = obj->AddComponent<Animation>();
        a->clipName = "TimerAnimatedTimeUp";
        a->clipLength = length;
        a->playAutomatically = automatic;
        obj->SetActive(true);
        return a;
    }
    Engine engine;
};

TEST_F(Animations, PlayRunsForTheClipLengthOfGameTime) {
    Animation* a = Make(1, true);
    EXPECT_TRUE(a->isPlaying());
    engine.RunFor(0.9, kFrame);
    EXPECT_TRUE(a->isPlaying());
    engine.Frame(kFrame);
    EXPECT_FALSE(a->isPlaying());

    // At half speed the 1 s clip needs 2 s of engine time: after 1.9 s it has played 0.95 s, and
    // the last 0.1 s ends it.
    engine.time().timeScale = 0.5f;
    a->Play();
    engine.RunFor(1.9, kFrame);
    EXPECT_TRUE(a->isPlaying());
    engine.RunFor(0.1, kFrame);
    EXPECT_FALSE(a->isPlaying());
}

// Stop rewinds to 0. With a negative speed Play starts at the clip's end, 1, so 0.4 s later the
// time is 0.6, and reaching 0 ends the clip.
TEST_F(Animations, StopAndBackwardsAndWaitingForPlay) {
    Animation* a = Make(1, false);
    EXPECT_FALSE(a->isPlaying());
    a->Play();
    engine.RunFor(0.5, kFrame);
    a->Stop();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->time(), 0);

    a->speed = -1;  // from the end back to the start
    a->Play();
    EXPECT_FLOAT_EQ(a->time(), 1);
    engine.RunFor(0.4, kFrame);
    EXPECT_NEAR(a->time(), 0.6f, 1e-4f);
    engine.RunFor(0.6, kFrame);
    EXPECT_FALSE(a->isPlaying());
}

}  // namespace
