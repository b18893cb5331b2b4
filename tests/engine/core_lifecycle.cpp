// Frame order, lifecycle callbacks, deferred destruction, weak references and lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// A component writes its callbacks as "tag:Callback" into one trace, and the tests step frames by
// hand and compare the trace with the expected order. The trace is reached through this global
// pointer, which the fixture aims at its own vector while a test runs. Within a frame the order is
// Start, fixed step, Update, waiting routines, LateUpdate, end-of-frame routines and then
// destruction. The later tests check lookups, parenting and angle conversion by their results and
// don't read the trace.
std::vector<std::string>* g_trace = nullptr;

// Does nothing while no trace is set, so a Recorder can be called back outside a test's body.
void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

struct Recorder : Component {
    std::string tag;
    void Awake() override { Trace(tag + ":Awake"); }
    void OnEnable() override { Trace(tag + ":OnEnable"); }
    void Start() override { Trace(tag + ":Start"); }
    void FixedUpdate() override { Trace(tag + ":FixedUpdate"); }
    void Update() override { Trace(tag + ":Update"); }
    void LateUpdate() override { Trace(tag + ":LateUpdate"); }
    void OnDisable() override { Trace(tag + ":OnDisable"); }
    void OnDestroy() override { Trace(tag + ":OnDestroy"); }
};

// The routine begins in Start, so its first NextFrame is over only in the frame after that. It
// loops without end and relies on its component or object to stop it.
struct RoutineRecorder : Component {
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        for (;;) {
            co_await NextFrame{};
            Trace("routine:NextFrame");
            co_await EndOfFrame{};
            Trace("routine:EndOfFrame");
        }
    }
};

struct Quiet : Component {};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    // Cleared before the fixture's members are destroyed, so callbacks raised while the engine
    // goes away write nothing.
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> trace;
    Engine e;
};

TEST_F(Lifecycle, CallbacksFollowTheFrameOrder) {
    auto* o = e.CreateObject("a");
    auto* r = o->AddComponent<Recorder>();
    r->tag = "a";
    // Awake and OnEnable happen at once on an active object; tag is set after, so they trace as ":".
    EXPECT_EQ(trace, (std::vector<std::string>{":Awake", ":OnEnable"}));
    trace.clear();
    o->AddComponent<RoutineRecorder>();
    // The fixed step equals the frame length, so one frame holds exactly one FixedUpdate.
    e.time().fixedDeltaTime = 1.0f / 60.0f;
    e.Frame(1.0f / 60.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    trace.clear();
    e.Frame(1.0f / 60.0f);
    // Start is not repeated. The routine goes on after Update from NextFrame and after LateUpdate
    // from EndOfFrame.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "routine:NextFrame", "a:LateUpdate",
                                               "routine:EndOfFrame"}));
}

TEST_F(Lifecycle, DeactivationAndDestructionCallbacks) {
    e.time().fixedDeltaTime = 1.0f / 60.0f;
    auto* parent = e.CreateObject("p");
    auto* child = e.CreateObject("c", parent);
    child->AddComponent<Recorder>()->tag = "c";
    // Gets Start out of the way, so it does not show up in the traces below.
    e.Frame();
    trace.clear();
    // The child's own flag stays true while its state in the hierarchy turns false, and that
    // change is what sends OnDisable.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"c:OnDisable"}));
    e.Frame();
    EXPECT_EQ(trace.size(), 1u) << "an inactive object gets no Update";
    parent->SetActive(true);
    EXPECT_EQ(trace.back(), "c:OnEnable");
    trace.clear();

    Ref<SceneObject> ref(child);
    // Destroying the parent takes the child with it, but the child still gets a full frame of
    // updates before OnDisable and OnDestroy.
    e.Destroy(parent);
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    e.Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(trace, (std::vector<std::string>{"c:FixedUpdate", "c:Update", "c:LateUpdate", "c:OnDisable", "c:OnDestroy"}));
}

TEST_F(Lifecycle, ComponentAddedInactiveAwakesWhenActivated) {
    auto* o = e.CreateObject("o");
    o->SetActive(false);
    // No callback comes while the object is inactive, so the tag is in place by the time Awake is
    // traced.
    auto* r = o->AddComponent<Recorder>();
    r->tag = "r";
    EXPECT_TRUE(trace.empty());
    o->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    // Disabled before any frame has run, so Start is still owed and comes once the component is
    // enabled again.
    r->SetEnabled(false);
    EXPECT_EQ(trace.back(), "r:OnDisable");
    e.Frame();
    EXPECT_EQ(trace.back(), "r:OnDisable") << "Start and Update wait until enabled";
    r->SetEnabled(true);
    trace.clear();
    e.Frame();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0], "r:Start") << "Start comes before the first fixed step";
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    auto* o = e.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    r->tag = "r";
    Ref<Recorder> ref(r);
    e.Destroy(r);
    e.Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(trace.back(), "r:OnDestroy");
}

TEST_F(Lifecycle, LookupsByNamePathTagAndType) {
    auto* canvas = e.CreateObject("Canvas");
    auto* panel = e.CreateObject("Panel", canvas);
    auto* button = e.CreateObject("Button", panel);
    button->SetTag("GameController");
    button->AddComponent<Quiet>();
    auto* hidden = e.CreateObject("Hidden", canvas);
    hidden->AddComponent<Quiet>();
    hidden->SetActive(false);

    // A bare name is found at any depth, while a name with slashes is followed from a root; the
    // leading slash is optional.
    EXPECT_EQ(e.Find("Button"), button);
    EXPECT_EQ(e.Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(e.Find("/Canvas/Panel"), panel);
    EXPECT_EQ(e.Find("Panel/Button"), nullptr) << "a path starts at a root";
    EXPECT_EQ(e.Find("Hidden"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(canvas->Find("Hidden"), hidden) << "a child lookup sees inactive objects";
    EXPECT_EQ(e.FindWithTag("GameController"), button);
    // Counts active objects by default, so just the button's component; passing true adds the
    // hidden one.
    EXPECT_EQ(e.FindObjectsOfType<Quiet>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<Quiet>(true).size(), 2u);
    EXPECT_EQ(button->Path(), "Canvas/Panel/Button");
}

TEST_F(Lifecycle, ReparentingKeepsWorldPositionWhenAsked) {
    auto* a = e.CreateObject("a");
    a->transform().localPosition = {10, 0, 0};
    a->transform().SetLocalEulerAngles({0, 90, 0});
    auto* b = e.CreateObject("b");
    b->transform().localPosition = {0, 0, 5};
    // To stay at (0, 0, 5) in the world, b gets the local position (-5, 0, -10): its offset from
    // a, (-10, 0, 5), turned back by a's 90 degrees.
    b->SetParent(a, true);
    Vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    b->SetParent(nullptr, false);
    EXPECT_EQ(b->parent(), nullptr);
    a->SetParent(b);  // b is no longer a's child: allowed
    EXPECT_EQ(a->parent(), b);
    // a already hangs under b, so this would close a loop; the call leaves b without a parent.
    b->SetParent(a);  // a cycle: refused
    EXPECT_EQ(b->parent(), nullptr);
}

TEST(Math, EulerAnglesReadBackInRange) {
    struct Case {
        Vec3 in, out;
    };
    // Angles come back between 0 and 360: -90 reads as 270, 370 as 10 and -10 as 350. The case
    // with three angles also fails if the two conversions disagree on the order of the axes.
    for (const Case& c : std::vector<Case>{{{0, 90, 0}, {0, 90, 0}},
                                           {{0, -90, 0}, {0, 270, 0}},
                                           {{30, 45, 60}, {30, 45, 60}},
                                           {{0, 0, 370}, {0, 0, 10}},
                                           {{-10, 0, 0}, {350, 0, 0}}}) {
        Vec3 got = EulerFromQuat(QuatFromEuler(c.in));
        EXPECT_NEAR(got.x, c.out.x, 1e-3);
        EXPECT_NEAR(got.y, c.out.y, 1e-3);
        EXPECT_NEAR(got.z, c.out.z, 1e-3);
    }
    // Left-handed, y up: turning 90 degrees about y takes forward (z) to right (x).
    Vec3 f = Rotate(QuatFromEuler({0, 90, 0}), {0, 0, 1});
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

}  // namespace
