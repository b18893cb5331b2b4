// The tracking controller on the scripted backend: its moments, datasets and their scene objects,
// poses, hints, the device tracker and pause reports, all on the engine's manual clock.
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "tracking_support.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::testing::FixtureDataSets;
using platform::testing::TempDir;
using platform::testing::TrackingWorld;

namespace {
// Has no behaviour; it gives a callback a component whose lifetime it can be tied to.
struct Owner : engine::Component {};
}  // namespace

TEST(TrackingController, StartsOncePerCameraBehaviourAndNotBeforeItIsLive) {
    TrackingWorld w;
    // Each callback adds its own letter, so one string records both how often they fire and in
    // what order.
    std::string trace;
    w.ar.onInitialized.Add([&] { trace += "I"; });
    w.ar.onStarted.Add([&] { trace += "S"; });
    w.ar.onTrackablesUpdated.Add([&] { trace += "u"; });

    auto* cameraObject = w.engine.CreateObject("AR Camera");
    auto* camera = cameraObject->AddComponent<TrackingCamera>();
    // Disabled before the first frame, so the controller meets a camera behaviour that exists but
    // is not live and must not start for it.
    camera->SetEnabled(false);
    w.engine.Frame();
    EXPECT_EQ(trace, "");
    EXPECT_FALSE(w.ar.isStarted());

    camera->SetEnabled(true);
    w.engine.Frame();
    EXPECT_EQ(trace, "IS");  // no camera frame in the starting step
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(trace, "ISuu");
    EXPECT_EQ(w.ar.processedFrames(), 2u);

    // Disabled and enabled again (as around a pause): frames stop and resume, no second start.
    camera->SetEnabled(false);
    // A frame with the behaviour disabled adds no letter. The first frame after enabling adds one
    // "u" straight away, as there is no starting step this time.
    w.engine.Frame();
    camera->SetEnabled(true);
    w.engine.Frame();
    EXPECT_EQ(trace, "ISuuu");

    // A new scene's camera starts the SDK again.
    w.engine.DestroyImmediate(cameraObject);
    w.engine.Frame();
    // The start is tied to the behaviour, not to the controller: a new one brings "IS" again, and
    // the callbacks added at the top are still registered.
    w.engine.CreateObject("Next AR Camera")->AddComponent<TrackingCamera>();
    w.engine.Frame();
    EXPECT_EQ(trace, "ISuuuIS");
}

TEST(TrackingController, CallbacksAreRemovedOneByOneAndDroppedWithTheirOwner) {
    TrackingWorld w;
    int a = 0, b = 0, c = 0;
    // Add returns an id that Remove takes later. The next callback's id is dropped because that
    // one stays registered to the end.
    int ida = w.ar.onTrackablesUpdated.Add([&] { ++a; });
    w.ar.onTrackablesUpdated.Add([&] { ++b; });
    auto* ownerObject = w.engine.CreateObject("owner");
    auto* owner = ownerObject->AddComponent<Owner>();
    // Passing a component ties the callback to it, so destroying the owner's object removes the
    // callback without a call to Remove.
    w.ar.onTrackablesUpdated.Add([&] { ++c; }, *owner);
    // A callback that removes itself on its first call.
    int self = 0, selfId = 0;
    // selfId is captured by reference because Add returns the id after the lambda is built; by the
    // first call it has its value. Removing an entry during the round must not disturb the other
    // callbacks.
    selfId = w.ar.onTrackablesUpdated.Add([&] {
        ++self;
        w.ar.onTrackablesUpdated.Remove(selfId);
    });
    w.StartCamera();
    // The first frame reaches all four callbacks, the second just the one that counts b. Hence 2
    // for b and 1 for the others.
    w.engine.Frame();
    w.ar.onTrackablesUpdated.Remove(ida);
    w.engine.DestroyImmediate(ownerObject);
    w.engine.Frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(w.ar.onTrackablesUpdated.size(), 1u);
}

TEST(TrackingController, LoadingMakesOneNewGameObjectPerTargetInTheActiveScene) {
    TrackingWorld w;
    w.StartCamera();
    DataSet* ds = w.ar.imageTracker().CreateDataSet();
    ASSERT_TRUE(ds->Load((FixtureDataSets() / "tandrel.xml").string()));
    EXPECT_EQ(ds->name(), "tandrel");
    auto targets = ds->targets();
    ASSERT_EQ(targets.size(), 3u);
    std::vector<std::string> names;
    for (auto* t : targets) {
        // The objects share one fixed name, so a target is told apart by targetName(), not by its
        // object's name.
        EXPECT_EQ(t->object().name(), kNewTargetObjectName);
        EXPECT_EQ(t->object().parent(), nullptr);
        EXPECT_EQ(t->dataSetName(), "tandrel");
        names.push_back(t->targetName());
    }
    // Targets keep the order of the dataset file; later tests rely on this when they index into
    // the list.
    EXPECT_EQ(names, (std::vector<std::string>{"Lion", "Zebra", "Owl"}));
    EXPECT_FLOAT_EQ(targets[2]->size().x, 0.08f);
    // Targets() includes those of a dataset that is loaded but not active.
    EXPECT_EQ(w.ar.Targets().size(), 3u);
    EXPECT_EQ(w.engine.FindObjectsOfType<ImageTarget>().size(), 3u);
    EXPECT_FALSE(ds->isActive());

    // A second dataset's targets come after the first's; a dataset loads only once.
    DataSet* again = w.ar.imageTracker().CreateDataSet();
    ASSERT_TRUE(again->Load((FixtureDataSets() / "tandrel.xml").string()));
    EXPECT_EQ(w.ar.Targets().size(), 6u);
    // The first dataset fills places 0 to 2, so place 3 is the second one's first target.
    EXPECT_EQ(w.ar.Targets()[3], again->targets()[0]);
    EXPECT_FALSE(again->Load((FixtureDataSets() / "tandrel.xml").string()));
}

TEST(TrackingController, FailedLoadsAndActivationsAreLoggedAndMakeNothing) {
    TrackingWorld w;
    TempDir dir;
    // A good .xml beside an unreadable .dat: the load gets past the first file and has to fail on
    // the second, which the logged path confirms.
    fs::copy_file(FixtureDataSets() / "tandrel.xml", dir.path / "broken.xml");
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "broken.dat", std::string_view("garbage")));
    auto& tracker = w.ar.imageTracker();
    // One way to fail per entry, with a piece of text that the log must then contain.
    struct Case {
        std::string path;
        StorageType storage;
        std::string logged;
    } cases[] = {
        {(dir.path / "broken.xml").string(), StorageType::Absolute,
         (dir.path / "broken.dat").string() + ": not a dataset file"},
        {(dir.path / "absent.xml").string(), StorageType::Absolute, "absent.xml: cannot be read"},
        {"tandrel.xml", StorageType::Absolute, "tandrel.xml: not an absolute path"},
        {"NoSuchSeries", StorageType::BuiltIn, "No built-in dataset 'NoSuchSeries'"},
        {"../secrets", StorageType::BuiltIn, "No built-in dataset '../secrets'"},
    };
    for (auto& c : cases) {
        // Taken before the load so that the search covers this case's messages and cannot match
        // one logged earlier.
        auto from = engine::Log::NextSequence();
        DataSet* ds = tracker.CreateDataSet();
        EXPECT_FALSE(ds->Load(c.path, c.storage)) << c.path;
        EXPECT_TRUE(engine::Log::Contains(c.logged, from)) << c.logged;
        EXPECT_EQ(ds->targetCount(), 0u);
        // An empty dataset cannot be activated.
        EXPECT_FALSE(tracker.ActivateDataSet(ds));
    }
    EXPECT_TRUE(w.ar.Targets().empty());
    EXPECT_EQ(w.engine.FindObjectsOfType<ImageTarget>(true).size(), 0u);
}

TEST(TrackingController, BuiltInDatasetsAreFoundByExactNameInSubFolders) {
    TempDir assets;
    // The assets path is static and outlives the objects here. It is set before the world is built
    // and changed back after the inner scope has destroyed that world.
    engine::Paths::SetAssetsPath(assets.path.string());
    auto folder = assets.path / "streaming" / "Tracking" / "Series";
    fs::create_directories(folder);
    fs::copy_file(FixtureDataSets() / "tandrel.xml", folder / "Space.xml");
    fs::copy_file(FixtureDataSets() / "tandrel.dat", folder / "Space.dat");
    {
        TrackingWorld w;
        // The search goes down into sub-folders and lists the .xml, not the .dat that belongs to
        // it.
        EXPECT_EQ(ListBuiltInDataSetFiles(), std::vector<fs::path>{folder / "Space.xml"});
        EXPECT_TRUE(w.ar.imageTracker().CreateDataSet()->Load("Space", StorageType::BuiltIn));
        // Letter case matters, and a longer name that starts with an existing one does not match
        // either.
        EXPECT_FALSE(w.ar.imageTracker().CreateDataSet()->Load("space", StorageType::BuiltIn));
        EXPECT_FALSE(w.ar.imageTracker().CreateDataSet()->Load("Space2", StorageType::BuiltIn));
        // Three targets from the one load that succeeded; the two refused ones added none.
        EXPECT_EQ(w.ar.Targets().size(), 3u);
    }
    engine::Paths::SetAssetsPath("");
}

TEST(TrackingController, ScriptedPosesAreWrittenEveryFrameWhileTheTargetHasOne) {
    TrackingWorld w;
    w.StartCamera();
    w.LoadFixture();
    auto* lion = w.TargetNamed("Lion");
    Pose pose{{1, 2, 3}, engine::QuatFromEuler({0, 90, 0})};
    // Scripted values reach the scene objects when the next frame runs, so each change below is
    // followed by Frame() before it is checked.
    w.script.SetPose("Lion", pose);
    w.script.SetStatus("Lion", TrackingStatus::Tracked);
    w.script.SetCameraPose(Pose{{0, 0, -1}, engine::QuatIdentity()});
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::Tracked);
    EXPECT_EQ(lion->transform().position(), pose.position);
    EXPECT_EQ(w.cameraObject->transform().position(), engine::Vec3(0, 0, -1));

    // Moved by someone else between frames (as pose smoothing does): the next frame writes it again.
    lion->transform().SetPosition({9, 9, 9});
    w.engine.Frame();
    EXPECT_EQ(lion->transform().position(), pose.position);

    // Without a pose the object stays where it was last put.
    w.script.SetStatus("Lion", TrackingStatus::NoPose);
    // The scripted position changes together with the loss of the pose. If the old one were kept,
    // a wrong write would go unnoticed.
    w.script.SetPosition("Lion", {5, 5, 5});
    w.engine.Frame();
    EXPECT_EQ(lion->transform().position(), pose.position);
}

TEST(TrackingController, QualifiedNamesSetOneDatasetsTarget) {
    TrackingWorld w;
    w.StartCamera();
    // The limit starts at 1, which would leave one of the two Owls without a pose.
    w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, 10);
    w.LoadFixture();
    TempDir dir;
    // The same content under another file name gives a second dataset with the same target names.
    // Its own name, "other", comes from the file.
    fs::copy_file(FixtureDataSets() / "tandrel.xml", dir.path / "other.xml");
    fs::copy_file(FixtureDataSets() / "tandrel.dat", dir.path / "other.dat");
    DataSet* other = w.ar.imageTracker().CreateDataSet();
    ASSERT_TRUE(other->Load((dir.path / "other.xml").string()));
    ASSERT_TRUE(w.ar.imageTracker().ActivateDataSet(other));
    // A plain name does not say which dataset is meant, while "other/Owl" picks one and takes
    // precedence there.
    w.script.SetStatus("Owl", TrackingStatus::Tracked);
    w.script.SetStatus("other/Owl", TrackingStatus::Limited);
    w.engine.Frame();
    auto targets = w.ar.Targets();
    // With three targets per dataset, Owl is at place 2 in the first and at 2 + 3 = 5 in the
    // second.
    EXPECT_EQ(targets[2]->status(), TrackingStatus::Tracked);
    EXPECT_EQ(targets[5]->status(), TrackingStatus::Limited);
}

TEST(TrackingController, TheImageTargetHintCapsHowManyHaveAPose) {
    TrackingWorld w;
    w.StartCamera();
    w.LoadFixture();
    auto* lion = w.TargetNamed("Lion");
    auto* zebra = w.TargetNamed("Zebra");
    auto* owl = w.TargetNamed("Owl");
    EXPECT_EQ(w.ar.hint(TrackingHint::MaxSimultaneousImageTargets), 1);

    // Zebra is tracked alone first, so it holds the single place before the others ask for one.
    w.script.SetStatus("Zebra", TrackingStatus::Tracked);
    w.engine.Frame();
    // Zebra keeps its place; Lion and Owl come after it in file order.
    w.script.SetStatus("Lion", TrackingStatus::Tracked);
    w.script.SetStatus("Owl", TrackingStatus::Detected);
    w.engine.Frame();
    EXPECT_EQ(zebra->status(), TrackingStatus::Tracked);
    EXPECT_EQ(lion->status(), TrackingStatus::NoPose);
    EXPECT_EQ(owl->status(), TrackingStatus::NoPose);

    // The new limit applies from the next frame. Zebra keeps its place and the second goes to
    // Lion, which comes before Owl in file order.
    EXPECT_TRUE(w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, 2));
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::Tracked);
    EXPECT_EQ(owl->status(), TrackingStatus::NoPose);

    // Values below 1 are refused and leave the hints as they were: still 2 for images and 1 for
    // objects.
    for (int bad : {0, -3}) {
        EXPECT_FALSE(w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, bad));
        EXPECT_FALSE(w.ar.SetHint(TrackingHint::MaxSimultaneousObjectTargets, bad));
    }
    EXPECT_EQ(w.ar.hint(TrackingHint::MaxSimultaneousImageTargets), 2);
    EXPECT_EQ(w.ar.hint(TrackingHint::MaxSimultaneousObjectTargets), 1);
}

TEST(TrackingController, ExtendedTrackingNeedsTheRunningDeviceTracker) {
    TrackingWorld w;
    w.StartCamera();
    w.LoadFixture();
    auto* lion = w.TargetNamed("Lion");
    // The script asks for extended tracking, but without a running device tracker the target is
    // reported as having no pose.
    w.script.SetStatus("Lion", TrackingStatus::ExtendedTracked);
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::NoPose);

    EXPECT_EQ(w.ar.positionalDeviceTracker(), nullptr);
    EXPECT_TRUE(w.ar.InitPositionalDeviceTracker());
    EXPECT_EQ(w.ar.positionalDeviceTracker(), nullptr);  // absent until the next step
    w.engine.Frame();
    ASSERT_NE(w.ar.positionalDeviceTracker(), nullptr);
    EXPECT_EQ(lion->status(), TrackingStatus::NoPose);  // made, not yet started
    // Creating the device tracker is not enough: it has to be started separately, and the scripted
    // status then shows after the next frame.
    w.ar.positionalDeviceTracker()->Start();
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::ExtendedTracked);
}

TEST(TrackingController, InactiveDatasetsAndAStoppedTrackerSeeNothing) {
    TrackingWorld w;
    w.StartCamera();
    DataSet* ds = w.LoadFixture();
    auto* lion = w.TargetNamed("Lion");
    w.script.SetStatus("Lion", TrackingStatus::Tracked);
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::Tracked);

    // Stopping hides the scripted status without clearing it, so Lion is tracked again after
    // Start() with no new script call.
    w.ar.imageTracker().Stop();
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::NoPose);
    w.ar.imageTracker().Start();
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::Tracked);

    // Deactivating takes the dataset out of tracking but keeps it loaded, so the same pointer can
    // be activated again below.
    w.ar.imageTracker().DeactivateDataSet(ds);
    EXPECT_TRUE(w.ar.imageTracker().GetActiveDataSets().empty());
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::NoPose);
    // Activated while the tracker runs.
    w.ar.imageTracker().ActivateDataSet(ds);
    w.engine.Frame();
    EXPECT_EQ(lion->status(), TrackingStatus::Tracked);
}

TEST(TrackingController, TargetsWhoseObjectsAreGoneAreSkipped) {
    TrackingWorld w;
    w.StartCamera();
    DataSet* ds = w.LoadFixture();
    w.script.SetStatus("Zebra", TrackingStatus::Tracked);
    // A target's object can be destroyed behind the dataset's back. After the next frame the
    // dataset lists two targets instead of three, and Zebra is still updated.
    w.engine.Destroy(&w.TargetNamed("Lion")->object());
    w.engine.Frame();
    EXPECT_EQ(ds->targets().size(), 2u);
    EXPECT_EQ(w.TargetNamed("Zebra")->status(), TrackingStatus::Tracked);
    // Destroying the dataset with true takes its remaining target objects out of the scene as
    // well. A second call with the same pointer finds no such dataset and returns false.
    EXPECT_TRUE(w.ar.imageTracker().DestroyDataSet(ds, true));
    w.engine.Frame();
    EXPECT_TRUE(w.ar.Targets().empty());
    EXPECT_EQ(w.engine.FindObjectsOfType<ImageTarget>(true).size(), 0u);
    EXPECT_FALSE(w.ar.imageTracker().DestroyDataSet(ds, true));
}

TEST(TrackingController, RunTimeImagesBecomeTargetsOfANewDataset) {
    TrackingWorld w;
    w.StartCamera();
    auto& tracker = w.ar.imageTracker();
    auto png = *engine::ReadBytes(FixtureDataSets() / "Owl.png");
    auto source = tracker.CreateRuntimeImageSource();
    // A PNG cut off after 20 bytes and a size of 0 are both refused, and the source stays invalid
    // until a call succeeds.
    EXPECT_FALSE(source.SetPngImage(std::span<const std::byte>(png).first(20), 0.2f, "Owl"));
    EXPECT_FALSE(source.SetPngImage(png, 0, "Owl"));
    EXPECT_FALSE(source.isValid());
    ASSERT_TRUE(source.SetPngImage(png, 0.2f, "Owl"));

    DataSet* ds = tracker.CreateDataSet();
    ImageTarget* owl = ds->CreateTrackable(source, "Owl card");
    ASSERT_NE(owl, nullptr);
    EXPECT_EQ(owl->object().name(), "Owl card");
    EXPECT_FLOAT_EQ(owl->size().y, 0.2f);
    // The name that must be unique is the one given to the source, "Owl". A different object name
    // does not help.
    EXPECT_EQ(ds->CreateTrackable(source, "Owl again"), nullptr);  // a name once per dataset

    // Four bytes per pixel for 3 x 2 pixels is 24 bytes. A 3 x 3 image would need 36, so the size
    // check refuses it.
    std::vector<std::uint8_t> rgba(4 * 3 * 2, 255);
    auto pixels = tracker.CreateRuntimeImageSource();
    EXPECT_FALSE(pixels.SetImage(3, 3, rgba, 0.1f, "Dot"));
    ASSERT_TRUE(pixels.SetImage(3, 2, rgba, 0.3f, "Dot"));
    ASSERT_NE(ds->CreateTrackable(pixels, "Dot card"), nullptr);
    // A source without an image gives no target, so Dot remains the second entry, at index 1
    // below.
    EXPECT_EQ(ds->CreateTrackable(RuntimeImageSource{}, "Nothing"), nullptr);

    EXPECT_TRUE(tracker.ActivateDataSet(ds));
    // Detected targets use up the limit just as tracked ones do, so two places are needed here.
    w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, 2);
    // The script addresses targets by source name, not by object names such as "Owl card".
    w.script.SetStatus("Owl", TrackingStatus::Tracked);
    w.script.SetStatus("Dot", TrackingStatus::Detected);
    w.engine.Frame();
    EXPECT_EQ(owl->status(), TrackingStatus::Tracked);
    EXPECT_EQ(ds->targets()[1]->status(), TrackingStatus::Detected);
}

TEST(TrackingController, PauseIsReportedEvenWhileTheCameraBehaviourIsDisabled) {
    TrackingWorld w;
    w.StartCamera();
    std::vector<bool> reports;
    // As the app does: disable the camera behaviour on pause, enable it on resume.
    w.ar.onPause.Add([&](bool paused) {
        reports.push_back(paused);
        w.camera->SetEnabled(!paused);
    });
    // The callback disables the camera behaviour during the pause, so the report of the resume has
    // to arrive while that behaviour is off.
    w.engine.SetPaused(true);
    EXPECT_TRUE(w.ar.isPaused());
    w.engine.Frame();
    w.engine.SetPaused(false);
    // No frame runs after the resume: its report, and the enabling of the camera with it, happen
    // inside SetPaused(false).
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_FALSE(w.ar.isPaused());
    EXPECT_TRUE(w.camera->enabled());

    // Focus mode is the camera device's and stays set.
    EXPECT_TRUE(w.ar.SetFocusMode(FocusMode::ContinuousAuto));
    // The callback above is still registered, so this round also turns the camera behaviour off
    // and on, and the focus mode has to survive that.
    w.engine.SetPaused(true);
    w.engine.SetPaused(false);
    EXPECT_EQ(w.ar.focusMode(), FocusMode::ContinuousAuto);
}

TEST(TrackingController, NoCameraFramesWhilePaused) {
    TrackingWorld w;
    w.StartCamera();
    w.engine.Frame();
    auto frames = w.ar.processedFrames();
    // Tells the controller directly, without pausing the engine: frames go on running, but the
    // count of camera frames must stand still.
    w.ar.ReportPause(true);
    w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), frames);
    w.ar.ReportPause(false);
    w.engine.Frame();
    // Exactly one more: frames missed during the pause are not made up afterwards.
    EXPECT_EQ(w.ar.processedFrames(), frames + 1);
}
