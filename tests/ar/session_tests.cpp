// The AR session components: pause and resume, focus, extended tracking, the simultaneous-target
// hints, pose smoothing and the instruction texts.
#include <glm/gtc/quaternion.hpp>

#include "ArFixture.h"
#include "ar/ARSceneInstructionManager.h"
#include "ar/ARSession.h"
#include "ar/ARStabilise.h"
#include "ar/ScanOverlay.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "platform/localisation/Localization.h"

using namespace artest;
using platform::FocusMode;
using platform::TrackingHint;

// Drives the AR session components through a running engine and reads the result back from the
// shared session, the component or the log. Each test builds objects, then runs frames, because
// components start and react to a pause, and destroyed objects go, as frames run. The session
// keeps its focus mode, hints and callback lists in one place, so a test sets a distinct value
// first and can then tell a component's write from a leftover. Pose smoothing is fed by calling
// its update handler directly, and card visibility comes from poses simulated by the fixture.
TEST_F(ArTest, PauseDisablesTheCameraAndResumeRestoresContinuousFocus) {
    auto* camera = AddCamera();
    cameraObject->AddComponent<ARManager>();
    e().Frame();
    e().Frame();
    ASSERT_TRUE(ar().isStarted());
    EXPECT_EQ(ar().focusMode(), FocusMode::ContinuousAuto);

    // Normal differs from the mode set at start, so the last check can pass only if resuming sets
    // continuous focus again, not because the earlier value survived.
    ar().SetFocusMode(FocusMode::Normal);
    e().SetPaused(true);
    e().Frame();
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(ar().focusMode(), FocusMode::Normal);  // pausing changes nothing else

    e().SetPaused(false);
    e().Frame();
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(ar().focusMode(), FocusMode::ContinuousAuto);
}

// Autofocus is tested here without an ARManager on the camera. Macro must survive the paused
// frame, which shows that the component writes the mode on resume and not on pause.
TEST_F(ArTest, AutofocusSetsContinuousFocusAtStartAndAfterResumeOnly) {
    AddCamera();
    cameraObject->AddComponent<Autofocus>();
    e().Frame();
    e().Frame();
    EXPECT_EQ(ar().focusMode(), FocusMode::ContinuousAuto);
    ar().SetFocusMode(FocusMode::Macro);
    e().SetPaused(true);
    e().Frame();
    EXPECT_EQ(ar().focusMode(), FocusMode::Macro);
    e().SetPaused(false);
    e().Frame();
    EXPECT_EQ(ar().focusMode(), FocusMode::ContinuousAuto);
}

// Destroying the holder must take its callbacks out of the session's lists, since a callback left
// behind would point at a component that no longer exists.
TEST_F(ArTest, CallbacksAreUnregisteredWhenTheSessionComponentsGo) {
    AddCamera();
    auto* holder = e().CreateObject("Session");
    holder->AddComponent<ARManager>();
    holder->AddComponent<Autofocus>();
    holder->AddComponent<SetExtendedTracking>();
    holder->AddComponent<ARStabilise>();
    e().Frame();
    e().Frame();
    // Counted after two frames, once the components have registered. The checks compare
    // differences, not totals, because other objects may have callbacks in the same lists.
    const auto started = ar().onStarted.size(), pause = ar().onPause.size();
    const auto initialised = ar().onInitialized.size(), updated = ar().onTrackablesUpdated.size();
    e().Destroy(holder);
    e().Frame();
    // Four components go but only three had a started callback. With two for pause and one each
    // for initialised and updated, seven registrations must disappear.
    EXPECT_EQ(ar().onStarted.size(), started - 3);
    EXPECT_EQ(ar().onPause.size(), pause - 2);
    EXPECT_EQ(ar().onInitialized.size(), initialised - 1);
    EXPECT_EQ(ar().onTrackablesUpdated.size(), updated - 1);
}

TEST_F(ArTest, ExtendedTrackingWaitsForTheDeviceTrackerAndStartsIt) {
    AddCamera();
    cameraObject->AddComponent<SetExtendedTracking>();
    // The tracker must be absent at first, otherwise the test would not show that the component
    // copes with one that appears some frames later.
    ASSERT_EQ(ar().positionalDeviceTracker(), nullptr);
    for (int i = 0; i < 4; ++i) e().Frame();
    ASSERT_NE(ar().positionalDeviceTracker(), nullptr);
    EXPECT_TRUE(ar().positionalDeviceTracker()->isActive());
    EXPECT_TRUE(Logged("<color=yellow>Positional device tracker start</color>"));
}

TEST_F(ArTest, SimultaneousTargetHintsFollowTheComponentAndReturnToOne) {
    AddCamera();
    auto* o = e().CreateObject("Hints");
    // The value is set before the first frame, so it is in place when the component starts. One
    // number serves both the image and the object hint.
    o->AddComponent<SetSimultaneousTarget>()->hintNo = 3;
    e().Frame();
    EXPECT_EQ(ar().hint(TrackingHint::MaxSimultaneousImageTargets), 3);
    EXPECT_EQ(ar().hint(TrackingHint::MaxSimultaneousObjectTargets), 3);
    e().Destroy(o);
    e().Frame();
    // Expects a literal 1 for both hints after the component has gone; the values from before it
    // was added are not consulted.
    EXPECT_EQ(ar().hint(TrackingHint::MaxSimultaneousImageTargets), 1);
    EXPECT_EQ(ar().hint(TrackingHint::MaxSimultaneousObjectTargets), 1);
}

TEST_F(ArTest, PoseSmoothingAveragesTheLastFramesAndAlignsOppositeQuaternions) {
    auto* o = e().CreateObject("Stabilised");
    auto* s = o->AddComponent<ARStabilise>();
    e().Frame();  // Start
    // The numbers below depend on a window of five, so a changed default stops the test here
    // instead of giving puzzling averages.
    ASSERT_EQ(s->smoothingFrames, 5);
    for (int i = 1; i <= 6; ++i) {
        o->transform().SetPosition({float(i), 0, 0});
        // Called directly, so each position gives exactly one sample with no frame in between to
        // move the object. Six samples go in and the window holds five: position 1 drops out, and
        // (2+3+4+5+6)/5 = 4.
        s->OnTrackablesUpdated();
    }
    ASSERT_EQ(s->positions.size(), 5u);
    EXPECT_FLOAT_EQ(s->positions.front().x, 2);
    EXPECT_FLOAT_EQ(s->smoothedPosition.x, 4);  // mean of 2..6
    e().Frame();
    // The object was left at 6 by the loop. Only the frame moves it to the mean, so collecting
    // samples and applying the result are separate steps.
    EXPECT_FLOAT_EQ(o->transform().position().x, 4);

    auto* r = e().CreateObject("Rotated")->AddComponent<ARStabilise>();
    e().Frame();
    engine::Quat q = engine::QuatFromEuler({0, 90, 0});
    r->transform().SetRotation(q);
    r->OnTrackablesUpdated();
    // Replaces the stored sample with q itself, so rounding on the way through the transform
    // cannot blur the comparison below.
    r->rotations.back() = q;  // what the tracker wrote, exactly
    // Written straight to the field to keep the sign. -q is the same rotation as q, but adding the
    // two unaligned would give zero, which has no direction to normalise.
    r->transform().localRotation = -q;
    r->OnTrackablesUpdated();
    // The sum keeps its direction: twice q, not zero.
    EXPECT_NEAR(glm::dot(glm::normalize(r->smoothedRotation), q), 1.0f, 1e-5f);
    // smoothedRotation is a plain sum of aligned unit quaternions, not a unit quaternion: two
    // samples give length 2, so code that uses it as a rotation has to normalise it first.
    EXPECT_NEAR(glm::length(r->smoothedRotation), 2.0f, 1e-4f);
}

// With no samples there is no mean to apply. The starting position is not zero, so writing an
// empty average over it would show up as a changed y.
TEST_F(ArTest, PoseSmoothingLeavesTheObjectAloneBeforeTheFirstUpdate) {
    auto* o = e().CreateObject("Stabilised");
    o->transform().SetPosition({1, 2, 3});
    o->AddComponent<ARStabilise>();
    e().Frame();
    e().Frame();
    EXPECT_FLOAT_EQ(o->transform().position().y, 2);
}

TEST_F(ArTest, InstructionTextsFollowTheSeriesLabel) {
    struct Row {
        const char* label;
        const char* language;
        const char* title;  // null: the panel is hidden
        // Null beside a title means the description is not compared for that row.
        const char* description;
    };
    // The label picks the text, and the language matters for some labels: prepositions have an
    // English title only for the exact spelling "English", while both "Japanese" and lower-case
    // "english" give the Japanese one. Demo labels hide the panel. Trailing spaces and the space
    // before the exclamation mark are part of the expected texts.
    const Row rows[] = {
        {"qw_dinosaurs", "English", "Dinosaurs and Prehistoric Animals ",
         "Point your device camera at the <color=#5F53FF>Dinosaurs and Prehistoric animals</color> Quorrel "
         "and see it come alive !"},
        {"vy_zinnet", "English", "Zinnet",
         "Point your device camera at the <color=#5F53FF>Zinnet</color> Markers and see it come alive !"},
        {"vy_rs_landanimals", "English", "Land Animals Rubberstamp",
         "Point your device camera at the <color=#5F53FF>Landanimals</color> Rubberstamp and see it come "
         "alive !"},
        {"qw_galaxy", "English", "Galaxy",
         "Point your device camera at the <color=#5F53FF>Galaxy</color> Quorrel and see it come alive !"},
        {"qw_prepositions", "English", "Prepositions",
         "Point your device camera at the <color=#5F53FF>Prepositions</color> Quorrel and see it come alive "
         "!"},
        {"qw_prepositions", "Japanese", "前置詞", nullptr},
        {"qw_prepositions", "english", "前置詞", nullptr},
        {"qw_geometry_measures", "English", "Geometry and Measures",
         "Point your device camera at the <color=#5F53FF>Geometry and Measures</color> Quorrel and see it "
         "come alive !"},
        {"qw_demo_anything", "English", nullptr, nullptr},
        {"vy_demo_rubberstamp", "English", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.label) + " / " + row.language);
        auto& localisation = platform::Localization::Instance();
        // The language is added before it is selected, so that SetLanguage can find it whatever
        // the row names.
        localisation.AddLanguage(row.language);
        ASSERT_TRUE(localisation.SetLanguage(std::string_view(row.language)));
        e().prefs().SetString(engine::PrefSpace::App, "CurrentProductName", row.label);
        auto* panel = e().CreateObject("Instructions");
        auto* view = panel->AddComponent<engine::View>();
        auto* header = e().CreateObject("Header")->AddComponent<engine::Text>();
        auto* description = e().CreateObject("Description")->AddComponent<engine::Text>();
        // Known old texts let a hidden row prove that the title was not touched, and a shown row
        // that it was replaced.
        header->text = "old title";
        description->text = "old text";
        auto* m = panel->AddComponent<ARSceneInstructionManager>();
        m->textHeader = header;
        m->textDescription = description;
        e().Frame();
        m->ChangeTitle();
        e().Frame();
        if (!row.title) {
            EXPECT_FALSE(view->isVisible());
            EXPECT_EQ(header->text, "old title");
        } else {
            EXPECT_EQ(header->text, row.title);
            if (row.description) {
                EXPECT_EQ(description->text, row.description);
            }
        }
        // The two texts are objects of their own, not children of the panel, so each is destroyed
        // separately. The frame afterwards clears them before the next row creates objects with
        // the same names.
        e().Destroy(panel);
        e().Destroy(&header->object());
        e().Destroy(&description->object());
        e().Frame();
    }
    // The localisation instance is shared by the whole process, so the last row's language would
    // otherwise carry over into later tests.
    platform::Localization::Reset();
}

TEST_F(ArTest, AnUnknownLabelLeavesTheTextsAndLogs) {
    e().prefs().SetString(engine::PrefSpace::App, "CurrentProductName", "qw_unknown");
    auto* m = e().CreateObject("Instructions")->AddComponent<ARSceneInstructionManager>();
    auto* header = e().CreateObject("Header")->AddComponent<engine::Text>();
    header->text = "kept";
    // Only the header is connected; textDescription is not assigned in this test, and the unknown
    // label must end in a log entry with the header as it was.
    m->textHeader = header;
    e().Frame();
    m->ChangeTitle();
    EXPECT_EQ(header->text, "kept");
    EXPECT_TRUE(Logged("Error Loading"));
}

TEST_F(ArTest, ScanOverlayShowsWhileTheCardIsOutOfView) {
    AddCamera();
    e().Frame();
    LoadFixture();
    auto* overlay = e().CreateObject("Overlay")->AddComponent<engine::View>();
    auto& card = Target("Lion")->object();
    // The canvas sits on a child of the card, so the checks below also show that the component
    // reaches content beneath its own object.
    auto* canvas = e().CreateObject("Content", &card)->AddComponent<engine::Canvas>();
    auto* scan = card.AddComponent<ScanOverlay>();
    scan->overlayView = overlay;
    // One flag serves both events. It must stay false through lost, found and lost again: the
    // overlay and the canvas change, but neither event is raised.
    bool raised = false;
    scan->onTargetFound.AddListener([&] { raised = true; });
    scan->onTargetLost.AddListener([&] { raised = true; });
    Show("Lion", S::NoPose);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(canvas->enabled());
    Show("Lion", S::Tracked);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(canvas->enabled());
    Show("Lion", S::NoPose);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(raised);
}
