// Making cards: the downloaded "tandrel" datasets (selection, numbering, the card table, content
// placed and released through the content packs, the download when none is there), the gesture holder,
// and the datasets built into the app with their object records.
#include <chrono>
#include <thread>

#include "ArFixture.h"
#include "ar/ContentSound.h"
#include "ar/DynamicDataSetLoaderTest.h"
#include "ar/ImageTargetLoader.h"
#include "ar/InstantiateOnTracked.h"
#include "ar/LoadAddressablePrefabIT.h"
#include "ar/LocalDataSetLoader.h"
#include "ar/PersistentObjectTrackable.h"
#include "content/DownloadManager.h"
#include "content/Register.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/config/Settings.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Gestures.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/View.h"
#include "platform/content/ContentSystem.h"
#include "tools/store/StoreServer.h"

using namespace artest;

namespace {

// The base fixture's world plus what card loading needs: the folder of downloaded datasets, a card
// table, a loader with its indicator, and a local store that runs only in tests that call
// StartStore. The usual order is to put the dataset files down or start the store, then add
// camera, manager and loader, and only then run frames, because the loader looks for datasets once
// frames run.
struct LoaderWorld : ArTest {
    fs::path datasets() const { return dir / "data" / "datasets"; }

    // The card table: Lion holds its content, Zebra does not; Owl has no record.
    ImageTargetTable Table() {
        auto table = std::make_shared<ImageTargetData>();
        // The name has to equal the dataset's target name. The address ends up as the card's
        // prefabReference, and the flag after it decides whether the card keeps its
        // PersistentObjectTrackable.
        table->m_Items.push_back({"", "Lion", "", 0, "qw_dinosaurs/Tyrannosaurus", true});
        table->m_Items.push_back({"", "Zebra", "", 0, "qw_galaxy/Sun", false});
        return table;
    }

    // Table and icon are assigned before any frame runs, so they are in place when the loader
    // starts.
    ImageTargetLoader* AddLoader() {
        auto* loader = e().CreateObject("ImageTargetLoader")->AddComponent<ImageTargetLoader>();
        loader->imageTargetData = Table();
        auto* icon = e().CreateObject("LoaderIcon", &loader->object());
        loader->loaderIcon = icon->AddComponent<engine::Image>();
        return loader;
    }

    // Lists the cards of all loaded datasets together, in the tracker's order. Tests compare the
    // whole list, so a change of order fails them too.
    std::vector<std::string> CardNames() {
        std::vector<std::string> names;
        for (auto* t : ar().Targets()) names.push_back(t->object().name());
        return names;
    }

    void SetUp() override {
        ArTest::SetUp();
        // The scenes written as JSON below name their components by type, DownloadManager among
        // them, so those types must be registered before such a scene loads.
        RegisterContentComponents();
    }

    // With `fixturePair` the store serves the fixture pair as the product's datasets, else its own.
    void StartStore(bool fixturePair = true) {
        // The store is copied into the test's own folder, so a test can delete or damage what is
        // served without touching the shipped assets.
        storeRoot = dir / "store";
        fs::copy(fs::path(QUORREL_ASSETS_DIR) / "store", storeRoot, fs::copy_options::recursive);
        if (fixturePair) CopyFixturePair(storeRoot / "Tandrel" / "datasets", "tandrel");
        store::StoreOptions options;
        options.root = storeRoot;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        // The address is asked for only once the server has started, and must reach the settings
        // before a loader or download runs.
        engine::Settings::Instance().SetEmbeddedStoreUrl(server.url());
    }

    // The base goes first because it destroys the engine, and with it whatever still talks to the
    // store, before the server stops. The reset keeps this test's store address from reaching the
    // next test. Stop also runs in tests that never started the store.
    void TearDown() override {
        ArTest::TearDown();
        server.Stop();
        engine::Settings::Reset();
    }

    // Frames until `done`, in real time: for waits on sockets.
    bool Pump(const std::function<bool()>& done, double realSeconds = 15.0) {
        // The engine runs on a manual clock, so RunFor gives a socket no real time to answer. This
        // loop steps frames and sleeps 1 ms after each. The condition is tested before the
        // deadline, so one that already holds needs no frame, and one that comes true in the last
        // frame still counts. A timeout returns false, which the callers turn into a failure.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            e().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Set by StartStore. Tests change files below it while the server runs to decide what the next
    // download gets.
    fs::path storeRoot;
    store::StoreServer server;
};

}  // namespace

TEST_F(LoaderWorld, OnlyTheProductsDatasetsBecomeNumberedCards) {
    CopyFixturePair(datasets(), "tandrel");
    // A loadable pair whose name isn't the product's. If it were picked there would be two active
    // datasets and six cards instead of one and three.
    CopyFixturePair(datasets(), "other");
    AddCamera();
    AddManager();
    AddLoader();
    // The camera starts the tracker only in the next frame, so the cards are looked at after a
    // second one.
    e().Frame();
    e().Frame();
    EXPECT_EQ(CardNames(),
              (std::vector<std::string>{"1:DynamicImageTarget-Lion", "2:DynamicImageTarget-Zebra",
                                        "3:DynamicImageTarget-Owl"}));
    EXPECT_EQ(ar().imageTracker().GetActiveDataSets().size(), 1u);

    auto& lion = Target("Lion")->object();
    auto& zebra = Target("Zebra")->object();
    auto& owl = Target("Owl")->object();
    // Gives the removal of PersistentObjectTrackable from Zebra and Owl a frame to take effect
    // before the components are looked up.
    e().Frame();
    EXPECT_NE(lion.GetComponent<PersistentObjectTrackable>(), nullptr);
    EXPECT_EQ(zebra.GetComponent<PersistentObjectTrackable>(), nullptr);  // removed: it does not hold
    EXPECT_EQ(owl.GetComponent<PersistentObjectTrackable>(), nullptr) << "no record: nothing to hold";
    for (auto* card : {&lion, &zebra, &owl}) {
        // The one child is the gesture holder, under which content is placed later. A card gets it
        // even when the table has no record for it.
        ASSERT_EQ(card->childCount(), 1u);
        EXPECT_NE(card->GetChild(0)->GetComponent<engine::ScaleConstraint>(), nullptr);
        EXPECT_NE(card->GetComponent<LoadAddressablePrefabIT>(), nullptr);
        EXPECT_FALSE(card->GetComponent<platform::ImageTarget>()->showPreview);
    }
    EXPECT_EQ(lion.GetComponent<LoadAddressablePrefabIT>()->prefabReference, "qw_dinosaurs/Tyrannosaurus");
    EXPECT_EQ(owl.GetComponent<LoadAddressablePrefabIT>()->prefabReference, "");
    // With no record there is no address, so finding Owl has no listener that would ask for
    // content.
    EXPECT_EQ(owl.GetComponent<platform::TrackingEventHandler>()->onTargetFound.GetPersistentEventCount(), 0);
}

TEST_F(LoaderWorld, ACardWithoutARecordIsNeverHeld) {
    CopyFixturePair(datasets(), "tandrel");
    AddCamera();
    auto* manager = AddManager();
    AddLoader();
    e().Frame();
    e().Frame();
    e().Frame();
    // Lost, found, lost is the sequence that moves a holding card's content in front of the
    // camera, as it does for Lion in the placement test below. Owl goes through it and must stay
    // as it is.
    Show("Owl", S::NoPose);
    Show("Owl", S::Tracked);
    Show("Owl", S::NoPose);
    EXPECT_EQ(manager->persistentObject.get(), nullptr);
    EXPECT_EQ(Target("Owl")->object().childCount(), 1u) << "its holder stays on the card";
    EXPECT_FALSE(manager->resetButton->activeSelf());
}

// Each visit to an AR scene loads its datasets again: the tracker, which outlives scenes, holds only
// those of the scene that is loaded.
TEST_F(LoaderWorld, TheDatasetsOfAnUnloadedSceneLeaveTheTracker) {
    CopyFixturePair(datasets(), "tandrel");
    CopyFixturePair(dir / "assets" / "streaming" / "Tracking", "Space");
    e().prefs().SetString(engine::PrefSpace::App, "buttonName", "Space");
    e().scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        // This scene has neither camera nor loader, so once it is loaded no dataset has a reason
        // to remain.
        if (name == "Other") return std::string(R"({"objects":[{"name":"Nothing"}]})");
        if (name != "ARTest") return std::nullopt;
        return std::string(R"({"objects":[
            {"name":"AR Camera","components":[{"type":"TrackingCamera"}]},
            {"name":"Downloads","components":[{"type":"DownloadManager"}]},
            {"name":"Loader","components":[{"type":"ImageTargetLoader"}]},
            {"name":"Series","components":[{"type":"LocalDataSetLoader"}]}]})");
    });
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(e().scenes().LoadSceneNow("ARTest"));
        // Two or more is enough to go on; the exact number is checked after another 0.2 s, so a
        // dataset that arrives late is counted too.
        ASSERT_TRUE(e().RunUntil([&] { return ar().imageTracker().GetDataSets().size() >= 2; }, 1));
        e().RunFor(0.2);
        EXPECT_EQ(ar().imageTracker().GetDataSets().size(), 2u);
        // Two datasets of three targets each. Cards left over from an earlier visit would make it
        // more than six.
        EXPECT_EQ(CardNames().size(), 6u);
        ASSERT_TRUE(e().scenes().LoadSceneNow("Other"));
        e().Frame();
        EXPECT_TRUE(ar().imageTracker().GetDataSets().empty());
    }
}

TEST_F(LoaderWorld, DatasetNamesAreStrippedTwiceAndEachNumbersItsOwnTargets) {
    CopyFixturePair(datasets(), "tandrel_a");
    CopyFixturePair(datasets(), "tandrel_b");
    // Stripping twice takes off ".xml" and then the part after the remaining dot: tandrel.one.xml
    // becomes tandrel.one and then tandrel. tandrel.two.xml ends up the same, so four pairs give
    // three names.
    CopyFixturePair(datasets(), "tandrel.one");
    CopyFixturePair(datasets(), "tandrel.two");
    AddCamera();
    AddManager();
    auto* loader = AddLoader();
    e().Frame();
    e().Frame();
    EXPECT_EQ(loader->dataSetFileNames, (std::vector<std::string>{"tandrel", "tandrel_a", "tandrel_b"}));
    // Numbering starts again at 1 in each dataset, so three datasets give three cards with this
    // same name. One running count would have numbered the Lions 1, 4 and 7. A card's name is
    // therefore not unique.
    int ones = 0;
    for (auto& name : CardNames()) ones += name == "1:DynamicImageTarget-Lion";
    EXPECT_EQ(ones, 3);
    EXPECT_EQ(DatasetNameOf("/x/a.b.xml"), "a");
}

TEST_F(LoaderWorld, ACorruptDatasetIsLoggedAndSkipped) {
    CopyFixturePair(datasets(), "tandrel");
    CopyFixturePair(datasets(), "tandrel_bad");
    {
        // Half of the .dat is kept, so both files exist and the names match. The pair passes the
        // search and fails only when it is loaded.
        auto bytes = *engine::ReadFile(datasets() / "tandrel_bad.dat");
        WriteText(datasets() / "tandrel_bad.dat", bytes.substr(0, bytes.size() / 2));
    }
    // The name starts like the product's, so this pair is tried as well, and fails on its
    // contents.
    WriteText(datasets() / "tandrel_foreign.xml", "<html>not a dataset</html>");
    WriteText(datasets() / "tandrel_foreign.dat", "not a dataset either");
    AddCamera();
    AddManager();
    AddLoader();
    e().Frame();
    e().Frame();
    EXPECT_TRUE(Logged("<color=yellow>Failed to load dataset: '" + (datasets() / "tandrel_bad.xml").string() +
                       "'</color>"));
    EXPECT_TRUE(Logged("Failed to load dataset: '" + (datasets() / "tandrel_foreign.xml").string()));
    // The three cards of the intact pair: the two failures neither stop the loading nor leave
    // cards of their own.
    EXPECT_EQ(CardNames().size(), 3u);
}

TEST_F(LoaderWorld, PinchingTheHolderStaysBetweenOneAndTwo) {
    CopyFixturePair(datasets(), "tandrel");
    AddCamera();
    AddManager();
    AddLoader();
    e().Frame();
    e().Frame();
    auto* holder = Target("Zebra")->object().GetChild(0);  // Lion's holder stays hidden until found
    ASSERT_NE(holder, nullptr);
    // More pinches than needed, to be sure of reaching the limit: if each multiplied the scale by
    // 1.5, two would already give 2.25, past the upper bound of 2. The twenty below do the same
    // for the lower bound of 1.
    for (int i = 0; i < 10; ++i) {
        e().input().QueueTouches(engine::PinchTouches({200, 200}, 100, 1.5f));
        e().Frame();
    }
    EXPECT_FLOAT_EQ(holder->transform().localScale.x, 2);
    EXPECT_FLOAT_EQ(holder->transform().localScale.z, 2);
    for (int i = 0; i < 20; ++i) {
        e().input().QueueTouches(engine::PinchTouches({200, 200}, 100, 0.5f));
        e().Frame();
    }
    EXPECT_FLOAT_EQ(holder->transform().localScale.y, 1);
    auto* rotate = holder->GetComponent<engine::ManualRotate>();
    EXPECT_FLOAT_EQ(rotate->multiplier, 5);
    // The drag is followed by a second of frames, so a turn spread over several of them counts
    // too. Only a change from the identity rotation is checked, not the angle.
    e().input().QueueTouches(engine::DragTouches({100, 100}, {30, 0}));
    e().Frame();
    e().RunFor(1);
    EXPECT_NE(holder->transform().localRotation, engine::Quat(1, 0, 0, 0));
}

TEST_F(LoaderWorld, FoundCardsPlaceTheirContentAndLostOrResetReleasesIt) {
    StartStore();
    CopyFixturePair(datasets(), "tandrel");
    AddCamera();
    auto* manager = AddManager();
    auto* loader = AddLoader();
    e().Frame();
    e().Frame();
    auto& lion = Target("Lion")->object();
    auto& zebra = Target("Zebra")->object();
    auto* lionLoader = lion.GetComponent<LoadAddressablePrefabIT>();
    auto* zebraLoader = zebra.GetComponent<LoadAddressablePrefabIT>();
    auto& content = platform::ContentSystem::Of(e());
    // Zebra is still tracked when Lion is shown further down, so the tracker has to allow more
    // than one target at a time.
    ar().SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, 3);

    Show("Zebra", S::Tracked);
    EXPECT_TRUE(loader->loaderIcon->object().activeSelf());  // the indicator turns while it loads
    ASSERT_TRUE(Pump([&] { return bool(zebraLoader->loadedGameObject); }));
    EXPECT_FALSE(loader->loaderIcon->object().activeSelf());
    EXPECT_EQ(zebraLoader->loadedGameObject->parent(), zebra.GetChild(0));
    // One reference for the one copy on the card. The counts in this test show whether each load
    // is matched by a release.
    EXPECT_EQ(content.ReferenceCount("qw_galaxy/Sun"), 1);

    // Found again: the first copy goes before the second comes.
    Show("Zebra", S::NoPose);
    // Zebra doesn't hold, so losing it drops the handle at once and takes the count from 1 to 0.
    EXPECT_FALSE(zebraLoader->asyncOperationHandle);
    EXPECT_EQ(content.ReferenceCount("qw_galaxy/Sun"), 0);
    Show("Zebra", S::Tracked);
    ASSERT_TRUE(Pump([&] { return bool(zebraLoader->loadedGameObject); }));
    e().Frame();
    // Two children here would mean that the copy from the first find had stayed under the holder.
    EXPECT_EQ(zebra.GetChild(0)->childCount(), 1u);

    // Lion holds: lost after a find, its holder goes in front of the camera on layer 11.
    Show("Lion", S::Tracked);
    // The streamed part is evaluated only when the assertion fails, so the log is gathered just
    // for a timeout.
    ASSERT_TRUE(Pump([&] { return bool(lionLoader->loadedGameObject); })) << [&] {
        std::string all;
        for (auto& entry : engine::Log::Since(logFrom)) all += entry.message + "\n";
        return all;
    }();
    Show("Lion", S::NoPose);
    EXPECT_EQ(manager->persistentObject->parent(), manager->objectTarget.get());
    EXPECT_EQ(lionLoader->loadedGameObject->layer(), 11);
    EXPECT_EQ(content.ReferenceCount("qw_dinosaurs/Tyrannosaurus"), 1);  // held, not released

    // Content loaded while something is held goes to layer 11 too.
    Show("Zebra", S::NoPose);
    Show("Zebra", S::Tracked);
    ASSERT_TRUE(Pump([&] { return bool(zebraLoader->loadedGameObject); }));
    EXPECT_EQ(zebraLoader->loadedGameObject->layer(), 11);

    // The reset button puts Lion back and releases every card's content.
    ASSERT_TRUE(manager->resetButton->GetComponent<engine::Button>()->Click());
    e().Frame();
    EXPECT_EQ(manager->persistentObject.get(), nullptr);
    // Lion's holder is back on its card with its layer changed from 11 to 0. Zebra's content is
    // released by the same click, though Zebra itself was never held.
    EXPECT_EQ(lion.GetChild(0)->layer(), 0);
    EXPECT_EQ(content.ReferenceCount("qw_dinosaurs/Tyrannosaurus"), 0);
    EXPECT_EQ(content.ReferenceCount("qw_galaxy/Sun"), 0);
}

TEST_F(LoaderWorld, UnLoadingTheIndicatorEndsEveryTween) {
    AddCamera();
    auto* loader = AddLoader();
    e().Frame();
    float value = 0;
    // A tween that has nothing to do with the indicator, 10 s long so that it is still running
    // after 1.5 s. Hiding the indicator ends it as well, so other code can't count on its own
    // tweens outliving that call.
    engine::Tweens::Of(e()).To(&value, 0, 1, 10, [&](float v) { value = v; });
    loader->LoadingAssetIndicator();
    e().RunFor(1.5);
    // 150 degrees after 1.5 s fits a turn of 100 degrees a second; the tolerance of 2 leaves room
    // for the frame steps.
    EXPECT_NEAR(loader->loaderIcon->transform().localEulerAngles().z, 150, 2);
    loader->UnLoadingAssetIndicator();
    EXPECT_EQ(engine::Tweens::Of(e()).activeCount(), 0);
    EXPECT_FALSE(loader->loaderIcon->object().activeSelf());
}

TEST_F(LoaderWorld, WithoutDatasetsThePairIsDownloadedAndTheSceneReloaded) {
    StartStore();
    // The loader reloads its scene after the download, so the scene has to be one that can be
    // loaded again by name; objects created by hand could not be.
    e().scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        if (name != "ARTest") return std::nullopt;
        return std::string(R"({"objects":[
            {"name":"AR Camera","components":[{"type":"TrackingCamera"}]},
            {"name":"Downloads","components":[{"type":"DownloadManager"}]},
            {"name":"Loader","components":[{"type":"ImageTargetLoader"}]}]})");
    });
    ASSERT_TRUE(e().scenes().LoadSceneNow("ARTest"));
    // Cards appear only after the whole round: the search finds nothing, the pair is downloaded,
    // the scene is loaded again, and the new loader finds the files.
    ASSERT_TRUE(Pump([&] { return !ar().Targets().empty(); }));
    EXPECT_TRUE(Logged("Error loading datasets, set not found"));
    EXPECT_TRUE(fs::exists(datasets() / "tandrel.dat"));
    EXPECT_EQ(CardNames().front(), "1:DynamicImageTarget-Lion");
}

TEST_F(LoaderWorld, AFailedDownloadIsRetriedAfterABackOff) {
    StartStore();
    // With its .dat gone from the store the pair can't be completed, so the first download fails.
    fs::remove(storeRoot / "Tandrel" / "datasets" / "tandrel.dat");
    e().scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        if (name != "ARTest") return std::nullopt;
        return std::string(R"({"objects":[
            {"name":"AR Camera","components":[{"type":"TrackingCamera"}]},
            {"name":"Downloads","components":[{"type":"DownloadManager"}]},
            {"name":"Loader","components":[{"type":"ImageTargetLoader","retryDelay":0.5}]}]})");
    });
    ASSERT_TRUE(e().scenes().LoadSceneNow("ARTest"));
    ASSERT_TRUE(Pump([&] { return Logged("could not be downloaded; trying again in 0.5 s"); }));
    // The missing half arrives on the store: the next try finds the pair and the scene reloads.
    CopyFixturePair(storeRoot / "Tandrel" / "datasets", "tandrel");
    ASSERT_TRUE(Pump([&] { return !ar().Targets().empty(); }));
    // A wait of 4 s would mean that the back-off had kept growing from 0.5 s, although the pair
    // was there to be fetched.
    EXPECT_FALSE(Logged("trying again in 4 s"));
}

// A half pair left on the device and a pair that does not load are both fetched again; a store that
// keeps serving a broken pair is asked once, not in a loop.
TEST_F(LoaderWorld, AHalfOrDamagedPairIsFetchedAgainOnce) {
    StartStore();
    e().scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        if (name != "ARTest") return std::nullopt;
        return std::string(R"({"objects":[
            {"name":"AR Camera","components":[{"type":"TrackingCamera"}]},
            {"name":"Downloads","components":[{"type":"DownloadManager"}]},
            {"name":"Loader","components":[{"type":"ImageTargetLoader"}]}]})");
    });
    auto hasCards = [&] { return !ar().Targets().empty(); };
    // StartStore put the fixture pair on the store, so this is also what CopyFixturePair writes to
    // the device. Half of it makes the damaged case, and the whole of it must be back at the end
    // of both.
    const std::string good = *engine::ReadFile(storeRoot / "Tandrel/datasets/tandrel.dat");
    struct Case {
        const char* what;
        bool withDat;
    } cases[] = {{"a lone .xml", false}, {"a .dat that does not load", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the pair that the case before had repaired, so each case starts from its own
        // broken state.
        fs::remove_all(datasets());
        CopyFixturePair(datasets(), "tandrel");
        if (c.withDat)
            WriteText(datasets() / "tandrel.dat", good.substr(0, good.size() / 2));
        else
            fs::remove(datasets() / "tandrel.dat");
        ASSERT_TRUE(e().scenes().LoadSceneNow("ARTest"));
        ASSERT_TRUE(Pump(hasCards));
        EXPECT_EQ(engine::ReadFile(datasets() / "tandrel.dat"), good);
        EXPECT_EQ(CardNames().front(), "1:DynamicImageTarget-Lion");
    }
    // The log runs across both cases: this message belongs to the lone .xml, the next one to the
    // shortened .dat.
    EXPECT_TRUE(Logged("has no .dat beside it; it is not loaded"));
    EXPECT_TRUE(Logged("The dataset \"tandrel\" is damaged; downloading it again"));
}

TEST_F(LoaderWorld, APairTheStoreServesDamagedIsFetchedAgainOnlyOnce) {
    StartStore();
    e().scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        if (name != "ARTest") return std::nullopt;
        return std::string(R"({"objects":[
            {"name":"AR Camera","components":[{"type":"TrackingCamera"}]},
            {"name":"Downloads","components":[{"type":"DownloadManager"}]},
            {"name":"Loader","components":[{"type":"ImageTargetLoader"}]}]})");
    });
    CopyFixturePair(datasets(), "tandrel");
    // The two broken files differ on purpose: "broken" on the device and "broken too" on the
    // store. That is how the wait below knows that the downloaded file has replaced the local one.
    WriteText(datasets() / "tandrel.dat", "broken");
    WriteText(storeRoot / "Tandrel/datasets/tandrel.dat", "broken too");
    ASSERT_TRUE(e().scenes().LoadSceneNow("ARTest"));
    ASSERT_TRUE(Pump([&] { return engine::ReadFile(datasets() / "tandrel.dat") == "broken too"; }));
    // Time for a further try to show up in the counts, if the loader were going round in a loop.
    e().RunFor(2);
    auto count = [&](std::string_view text) {
        int n = 0;
        // Adds 1 for each log entry that contains the text, however often it occurs within that
        // entry.
        for (auto& entry : engine::Log::Since(logFrom)) n += entry.message.find(text) != std::string::npos;
        return n;
    };
    // The first scene finds the pair damaged and asks for it again. The reloaded scene finds it
    // damaged too but must not ask, so the message appears once.
    EXPECT_EQ(count("is damaged; downloading it again"), 1);
    EXPECT_EQ(count("Loading datasets..."), 2) << "the reloaded scene tried once more, then stopped";
    EXPECT_TRUE(ar().Targets().empty());
}

// ---- built-in datasets ----

TEST_F(LoaderWorld, BuiltInDatasetCardsShowTheirRecordsModelAndSound) {
    // The fixture's assets folder starts with nothing but an empty resources folder, so the test
    // writes the dataset, the model templates, the sounds and the object records itself.
    const fs::path assets = dir / "assets";
    CopyFixturePair(assets / "streaming" / "Tracking" / "series", "Space");
    WriteText(assets / "resources/Models/Sun.template.json",
              R"({"objects":[{"name":"SunModel","tag":"SPACE"}]})");
    WriteText(assets / "resources/Models/Moon.template.json",
              R"({"objects":[{"name":"MoonModel","tag":"SPACE"}]})");
    fs::create_directories(assets / "resources/Sounds");
    for (const char* sound : {"chime.wav", "ding.wav"})
        fs::copy_file(fs::path(QUORREL_ASSETS_DIR) / "resources/Sounds" / sound,
                      assets / "resources/Sounds" / sound);
    const fs::path records = assets / "resources/Scriptable Objects/Object Data/Space";
    // Both records name Lion, and ZMoon.json sorts after Sun.json, which makes it the later one.
    // Owl is in Sun.json alone, and Zebra is in neither, hence the log line checked below.
    WriteText(
        records / "Sun.json",
        R"({"trackableName":["Lion","Owl"],"objectName":"Sun","objectPrefab":"Models/Sun","objectSound":"Sounds/chime"})");
    WriteText(
        records / "ZMoon.json",
        R"({"trackableName":["Lion"],"objectName":"Moon","objectPrefab":"Models/Moon","objectSound":"Sounds/ding"})");
    e().prefs().SetString(engine::PrefSpace::App, "buttonName", "Space");

    AddCamera();
    AddManager();
    auto* loader = e().CreateObject("Loader")->AddComponent<LocalDataSetLoader>();
    e().Frame();
    EXPECT_EQ(loader->modelScriptableObject.size(), 2u);
    EXPECT_EQ(loader->dataSetFileNames, std::vector<std::string>{"Space"});
    // Built-in cards are named by number and target alone, without the ":DynamicImageTarget-" of
    // downloaded ones, so the two kinds can be told apart in one scene.
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"1Lion", "2Zebra", "3Owl"}));
    EXPECT_TRUE(Logged("<color=yellow>Scriptable Object not found for: 2Zebra</color>"));

    auto& lion = Target("Lion")->object();
    auto* placer = lion.GetComponent<InstantiateOnTracked>();
    ASSERT_NE(placer, nullptr);
    EXPECT_EQ(placer->modelScriptableObject->objectName, "Moon");  // the later record wins
    EXPECT_EQ(lion.GetComponent<engine::AudioSource>()->clip->name, "ding");
    ASSERT_EQ(lion.childCount(), 1u);
    EXPECT_EQ(lion.GetChild(0)->name(), "Holder");

    e().Frame();
    // Lost first, so that the next call is a clear change from lost to found, which places the
    // model and starts its sound.
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    auto* holder = lion.GetChild(0);
    EXPECT_TRUE(holder->activeSelf());
    ASSERT_EQ(holder->childCount(), 1u);
    EXPECT_EQ(holder->GetChild(0)->name(), "MoonModel");
    EXPECT_TRUE(lion.GetComponent<engine::AudioSource>()->isPlaying());
    // Lost after a find: the model is held on screen.
    Show("Lion", S::NoPose);
    // The holder is moved, not copied: the pointer taken above stays good, and the model goes
    // along as its child.
    EXPECT_EQ(holder->parent(), PersistentObjectManager::instance->objectTarget.get());
    EXPECT_EQ(holder->GetChild(0)->layer(), 11);
}

TEST_F(LoaderWorld, BuiltInDatasetsAndRecordFoldersMatchTheButtonName) {
    // A longer button name still finds its record folder, as FourSeasonsPanels finds FourSeasons.
    // A name that matches none gives an empty string and no default folder.
    EXPECT_EQ(ObjectDataFolderFor("FourSeasonsPanels"), "Scriptable Objects/Object Data/FourSeasons");
    EXPECT_EQ(ObjectDataFolderFor("DinosaursSpace"), "Scriptable Objects/Object Data/Space");
    EXPECT_EQ(ObjectDataFolderFor("Geometry"), "");

    // Two folders down, so finding the pair at the end shows that the search goes into subfolders.
    CopyFixturePair(dir / "assets" / "streaming" / "Tracking" / "deep" / "er", "Space");
    // Wrong case, one character too many and one too few: unlike the record folder, the dataset
    // must match the button name exactly.
    for (const char* button : {"space", "Space2", "Spac"}) {
        SCOPED_TRACE(button);
        e().prefs().SetString(engine::PrefSpace::App, "buttonName", button);
        auto* loader = e().CreateObject("Loader")->AddComponent<ServerDatasetLoader>();
        e().Frame();
        EXPECT_TRUE(loader->dataSetFileNames.empty());
        // Each name gets a fresh loader, and the old one has to be gone before the next is made.
        e().Destroy(&loader->object());
        e().Frame();
    }
    EXPECT_TRUE(Logged("Sets not found"));
    e().prefs().SetString(engine::PrefSpace::App, "buttonName", "Space");
    auto* loader = e().CreateObject("Loader")->AddComponent<LocalDataSetLoader>();
    e().Frame();
    EXPECT_EQ(loader->dataSetFileNames, std::vector<std::string>{"Space"});
}

// ---- the AR scene itself ----

TEST_F(LoaderWorld, TheArSceneMakesBothKindsOfCardsAndHoldsContent) {
    // Leaves the test's own assets folder for the shipped one. The store likewise keeps its own
    // datasets, because the fixture pair has no Tyrannosaurus target.
    engine::Paths::SetAssetsPath(QUORREL_ASSETS_DIR);
    StartStore(/*fixturePair=*/false);
    // Both keys must be set before the scene loads, since they say which series it opens for.
    e().prefs().SetString(engine::PrefSpace::App, "buttonName", "LandAnimals");
    e().prefs().SetString(engine::PrefSpace::App, "CurrentProductName", "qw_landanimals");
    e().scenes().SetScenesFolder((fs::path(QUORREL_ASSETS_DIR) / "scenes").string());
    ASSERT_TRUE(e().scenes().LoadSceneNow("ARScene - Quorrel"));
    auto log = [&] {
        std::string all;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == engine::LogLevel::Error) all += entry.message + "\n";
        return all;
    };
    // No dataset of the product yet: the store's pair is downloaded, the scene reloads and makes the cards
    // of the card table.
    ASSERT_TRUE(Pump([&] {
        // Waits for this card by name, because the built-in dataset makes cards of its own and
        // waiting for just any card could end before the download has.
        for (auto& name : CardNames())
            if (name == "1:DynamicImageTarget-Tyrannosaurus") return true;
        return false;
    })) << log();
    e().Frame();
    // The built-in LandAnimals dataset is loaded too.
    auto names = CardNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "1Lion"), names.end()) << log();
    // The reloaded scene's camera started after the first one: the downloaded set stays active, and its
    // cards are found.
    Show("Tyrannosaurus", S::Tracked);
    ASSERT_TRUE(Pump([&] {
        // The path shows where content belongs: under the card's GestureHolder, not directly on
        // the card.
        return e().Find("1:DynamicImageTarget-Tyrannosaurus/GestureHolder/Tyrannosaurus");
    })) << log();
    Show("Tyrannosaurus", S::NoPose);
    // Lets go of what the lost card left held, so the Owl steps start with nothing in front of the
    // camera.
    ASSERT_TRUE(e().Find("Canvas/ResetButton")->GetComponent<engine::Button>()->Click());

    ar().SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, 4);
    Show("Owl", S::NoPose);
    Show("Owl", S::Tracked);
    engine::SceneObject* owl = nullptr;
    for (auto* t : ar().Targets())
        if (t->object().name() == "3Owl") owl = &t->object();
    ASSERT_NE(owl, nullptr);
    auto* holder = owl->Find("Holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->childCount(), 1u);
    EXPECT_EQ(holder->GetChild(0)->name(), "OwlModel");
    e().Frame();
    EXPECT_FALSE(engine::View::Find(e(), "ARScene", "ScanOverlay")->isVisible());  // tagged content in view
    Show("Owl", S::NoPose);
    // The same holder is followed to ObjectTarget and, after the reset, back to its card. Its
    // content goes to layer 11 and returns to 0, and the reset button shows only while it is held.
    EXPECT_EQ(holder->parent()->name(), "ObjectTarget");
    EXPECT_EQ(holder->GetChild(0)->layer(), 11);
    auto* reset = e().Find("Canvas/ResetButton");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->activeSelf());
    ASSERT_TRUE(reset->GetComponent<engine::Button>()->Click());
    e().Frame();
    EXPECT_EQ(holder->parent(), owl);
    EXPECT_EQ(holder->GetChild(0)->layer(), 0);
    EXPECT_FALSE(reset->activeSelf());
}

TEST_F(LoaderWorld, CardContentPlaysItsPackSoundAndLetsItGoWithTheContent) {
    StartStore();
    const std::string address = "qw_dinosaurs/Tyrannosaurus_sound";
    auto* content = e().CreateObject("Content");
    auto* source = content->AddComponent<engine::AudioSource>();
    // With this off, playing can only be the work of ContentSound once it has its clip.
    source->playOnAwake = false;
    content->AddComponent<ContentSound>()->address = address;
    ASSERT_TRUE(Pump([&] { return source->isPlaying(); }));
    EXPECT_EQ(source->clip->name, address);
    auto& packs = platform::ContentSystem::Of(e());
    EXPECT_EQ(packs.ReferenceCount(address), 1);
    e().Destroy(content);
    e().Frame();
    EXPECT_EQ(packs.ReferenceCount(address), 0) << "the clip goes with the content";

    // An address the packs do not have: nothing plays, and the content stays.
    auto* other = e().CreateObject("Other");
    auto* silent = other->AddComponent<engine::AudioSource>();
    silent->playOnAwake = false;
    other->AddComponent<ContentSound>()->address = "qw_dinosaurs/NoSuchSound";
    // A missing sound changes nothing on the object that could be waited for, so the wait is for
    // the log entry that names the address.
    ASSERT_TRUE(Pump([&] { return Logged("qw_dinosaurs/NoSuchSound"); }));
    e().Frame();
    EXPECT_FALSE(silent->isPlaying());
    EXPECT_EQ(silent->clip, nullptr);
}

TEST_F(LoaderWorld, TheAsynchronousLoaderWaitsForItsSearchThenActivatesThePairs) {
    // This loader searches data/content/datasets, not the data/datasets folder that the other
    // tests fill through datasets().
    CopyFixturePair(dir / "data" / "content" / "datasets", "tandrel");
    AddCamera();
    auto* loader = e().CreateObject("Dynamic")->AddComponent<DynamicDataSetLoaderTest>();
    e().RunFor(0.5);
    EXPECT_TRUE(ar().imageTracker().GetActiveDataSets().empty());  // nothing searched yet
    loader->InitializeAsync("tandrel");
    // The search runs over several frames after InitializeAsync returns, so the active set is
    // waited for and not read straight away.
    ASSERT_TRUE(e().RunUntil([&] { return ar().imageTracker().GetActiveDataSets().size() == 1; }, 1));
    EXPECT_EQ(ar().Targets().front()->object().name(), platform::kNewTargetObjectName);  // no cards made

    // Puts a path that doesn't exist in place of the search results. LoadDataSet has to return
    // false and name the file in the log.
    loader->dataSetFilePaths = {(dir / "missing.xml").string()};
    EXPECT_FALSE(loader->LoadDataSet());
    EXPECT_TRUE(Logged("Data set " + (dir / "missing.xml").string() + " does not exist."));
}
