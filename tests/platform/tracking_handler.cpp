// The tracking-event handler: found and lost over status sequences, its first report, the default
// found and lost operations and their replaceable events.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "tracking_support.h"

using namespace platform;
using platform::testing::RecordingHandler;
using platform::testing::TrackingWorld;
using S = TrackingStatus;

namespace {

struct TestMeshRenderer : engine::Component {
    static void Describe(engine::Schema<TestMeshRenderer>&) {}
};
struct TestBoxCollider : engine::Component {
    static void Describe(engine::Schema<TestBoxCollider>&) {}
};
struct Unrelated : engine::Component {
    static void Describe(engine::Schema<Unrelated>&) {}
};

// A world with the fixture dataset active, the device tracker running and a recording handler on Lion.
struct HandlerWorld : TrackingWorld {
    ImageTarget* lion = nullptr;
    RecordingHandler* handler = nullptr;

    explicit HandlerWorld(StatusFilter filter = StatusFilter::Tracked) {
        StartCamera();
        StartDeviceTracker();
        LoadFixture();
        lion = TargetNamed("Lion");
        handler = lion->object().AddComponent<RecordingHandler>();
        handler->statusFilter = filter;
    }
    // One processed frame per status.
    std::string Run(std::initializer_list<S> statuses) {
        for (S s : statuses) {
            script.SetStatus("Lion", s);
            engine.Frame();
        }
        return handler->calls;
    }
};

}  // namespace

// Each row: the handler's filter, the status the target has in each frame from the handler's first
// report on, and the found (F) and lost (L) calls that must come of it.
TEST(TrackingEventHandler, FoundAndLostOverStatusSequences) {
    constexpr auto T = StatusFilter::Tracked;
    constexpr auto TE = StatusFilter::TrackedExtendedTracked;
    constexpr auto TEL = StatusFilter::TrackedExtendedTrackedLimited;
    struct Row {
        StatusFilter filter;
        std::initializer_list<S> statuses;
        const char* calls;
    } rows[] = {
        // The first report: lost when not visible, found when visible.
        {T, {S::NoPose}, "L"},
        {T, {S::Limited}, "L"},
        {T, {S::Tracked}, "F"},
        {T, {S::Detected}, "F"},
        {T, {S::NoPose, S::NoPose, S::NoPose}, "L"},
        // Visible and not visible for the default filter.
        {T, {S::NoPose, S::Tracked, S::NoPose, S::Detected}, "LFLF"},
        {T, {S::Tracked, S::Detected, S::Tracked}, "F"},
        {T, {S::Tracked, S::ExtendedTracked, S::Tracked}, "FLF"},
        {T, {S::Tracked, S::Limited, S::NoPose, S::Detected}, "FLF"},
        {T, {S::Limited, S::NoPose, S::Limited, S::ExtendedTracked}, "L"},
        {T, {S::ExtendedTracked}, "L"},
        // Extended-tracked counts for the second filter; limited does not.
        {TE, {S::Tracked, S::ExtendedTracked, S::NoPose}, "FL"},
        {TE, {S::ExtendedTracked}, "F"},
        {TE, {S::Tracked, S::Limited, S::ExtendedTracked}, "FLF"},
        // The third admits limited too.
        {TEL, {S::Limited}, "F"},
        {TEL, {S::Tracked, S::Limited, S::ExtendedTracked, S::NoPose}, "FL"},
        {TEL, {S::NoPose, S::Limited, S::NoPose}, "LFL"},
    };
    for (auto& row : rows) {
        // The handler starts in the first frame of Run, whose report is its first.
        HandlerWorld w(row.filter);
        EXPECT_EQ(w.Run(row.statuses), row.calls)
            << "filter " << int(row.filter) << ", row starting " << StatusName(*row.statuses.begin());
    }
}

TEST(TrackingEventHandler, TheFirstReportComesAfterStartWhateverTheStatus) {
    TrackingWorld w;
    w.StartCamera();
    w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, 3);
    w.LoadFixture();
    w.script.SetStatus("Lion", S::Tracked);
    w.engine.Frame();
    w.engine.Frame();
    // Added while the target has been tracked for a while: its first report is a find.
    auto* late = w.TargetNamed("Lion")->object().AddComponent<RecordingHandler>();
    EXPECT_EQ(late->calls, "");
    w.engine.Frame();
    EXPECT_EQ(late->calls, "F");
    EXPECT_TRUE(late->target() != nullptr);
    w.engine.Frame();
    EXPECT_EQ(late->calls, "F");  // no change, no report

    // Added to a target of an inactive dataset: no first report until the dataset is looked for.
    auto* zebra = w.TargetNamed("Zebra");
    w.ar.imageTracker().DeactivateDataSet(w.ar.imageTracker().GetDataSets()[0]);
    auto* waiting = zebra->object().AddComponent<RecordingHandler>();
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(waiting->calls, "");
    w.ar.imageTracker().ActivateDataSet(w.ar.imageTracker().GetDataSets()[0]);
    w.engine.Frame();
    EXPECT_EQ(waiting->calls, "L");
}

TEST(TrackingEventHandler, DisabledHandlersKeepGettingReports) {
    HandlerWorld w;
    w.engine.Frame();
    w.handler->SetEnabled(false);
    EXPECT_EQ(w.Run({S::Tracked, S::NoPose}), "LFL");
}

TEST(TrackingEventHandler, DeactivatingALookedForDatasetLosesItsTargets) {
    HandlerWorld w;
    EXPECT_EQ(w.Run({S::NoPose, S::Tracked}), "LF");
    w.ar.imageTracker().DeactivateDataSet(w.ar.imageTracker().GetDataSets()[0]);
    w.engine.Frame();
    EXPECT_EQ(w.handler->calls, "LFL");
    w.ar.imageTracker().ActivateDataSet(w.ar.imageTracker().GetDataSets()[0]);
    w.engine.Frame();
    EXPECT_EQ(w.handler->calls, "LFLF");
}

TEST(TrackingEventHandler, DefaultOperationsSwitchContentBelowTheTargetAndRaiseTheirEvents) {
    auto& registry = engine::Registry::Instance();
    registry.Add<TestMeshRenderer>("TestMeshRenderer");
    registry.Add<TestBoxCollider>("TestBoxCollider");
    registry.Add<Unrelated>("Unrelated");
    engine::RegisterEngineComponents();

    HandlerWorld w;
    auto& card = w.lion->object();
    auto* own = card.AddComponent<TestMeshRenderer>();
    auto* child = w.engine.CreateObject("model", &card);
    auto* renderer = child->AddComponent<TestMeshRenderer>();
    auto* hidden = w.engine.CreateObject("hidden", child);
    auto* collider = hidden->AddComponent<TestBoxCollider>();
    auto* canvas = hidden->AddComponent<engine::Canvas>();
    auto* other = hidden->AddComponent<Unrelated>();
    hidden->SetActive(false);
    auto* outside = w.engine.CreateObject("outside")->AddComponent<TestMeshRenderer>();

    int found = 0, lost = 0;
    w.handler->onTargetFound.AddListener([&] { ++found; });
    w.handler->onTargetLost.AddListener([&] { ++lost; });

    w.Run({S::NoPose});
    for (engine::Component* c : std::initializer_list<engine::Component*>{own, renderer, collider, canvas})
        EXPECT_FALSE(c->enabled()) << c->TypeName();
    EXPECT_TRUE(other->enabled());
    EXPECT_TRUE(outside->enabled());
    EXPECT_EQ(lost, 1);

    w.Run({S::Tracked});
    for (engine::Component* c : std::initializer_list<engine::Component*>{own, renderer, collider, canvas})
        EXPECT_TRUE(c->enabled()) << c->TypeName();
    EXPECT_FALSE(hidden->activeSelf());  // enabled, not activated
    EXPECT_EQ(found, 1);

    // Replacing an event drops what it held.
    int replaced = 0;
    w.handler->onTargetLost = engine::Event{};
    w.handler->onTargetLost.AddListener([&] { ++replaced; });
    w.Run({S::NoPose});
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_FALSE(renderer->enabled());
}

TEST(TrackingEventHandler, SubclassesMayReplaceTheWholeStatusChange) {
    struct Raw : TrackingEventHandler {
        std::vector<std::pair<S, S>> seen;
        std::vector<bool> firsts;
        void OnStatusChanged(S previous, S current) override {
            seen.emplace_back(previous, current);
            firsts.push_back(isFirstReport());
        }
    };
    TrackingWorld w;
    w.StartCamera();
    w.LoadFixture();
    auto* raw = w.TargetNamed("Lion")->object().AddComponent<Raw>();
    w.script.SetStatus("Lion", S::Limited);
    w.engine.Frame();
    w.script.SetStatus("Lion", S::Tracked);
    w.engine.Frame();
    EXPECT_EQ(raw->seen, (std::vector<std::pair<S, S>>{{S::NoPose, S::Limited}, {S::Limited, S::Tracked}}));
    EXPECT_EQ(raw->firsts, (std::vector<bool>{true, false}));
}

TEST(TrackingEventHandler, AHandlerWithoutATargetWarnsAndHearsNothing) {
    TrackingWorld w;
    w.StartCamera();
    auto from = engine::Log::NextSequence();
    auto* lonely = w.engine.CreateObject("lonely")->AddComponent<RecordingHandler>();
    w.engine.Frame();
    EXPECT_TRUE(engine::Log::Contains("has no image target", from));
    EXPECT_EQ(lonely->target(), nullptr);
}

TEST(TrackingEventHandler, AHandlerDestroyedDuringItsReportLeavesTheOthersServed) {
    struct SelfDestroying : TrackingEventHandler {
        void OnTrackingFound() override { engine().DestroyImmediate(&object()); }
    };
    TrackingWorld w;
    w.StartCamera();
    w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, 3);
    w.LoadFixture();
    w.TargetNamed("Lion")->object().AddComponent<SelfDestroying>();
    auto* zebra = w.TargetNamed("Zebra")->object().AddComponent<RecordingHandler>();
    w.script.SetStatus("Lion", S::Tracked);
    w.script.SetStatus("Zebra", S::Tracked);
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(zebra->calls, "F");
    EXPECT_EQ(w.TargetNamed("Lion"), nullptr);
}
