// Scenes, templates and video clips of the demo store's packs reached by address: loaded, placed,
// played, and released when playback ends or is stopped.
#include "content/AddresableReferenceLoader.h"
#include "content/AddressableSceneLoader.h"
#include "content/AddressableVideo.h"
#include "engine/ui/Slider.h"
#include "platform/content/ContentSystem.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

using platform::VideoPlayer;

// Checks content that is reached by address through components described in small JSON scenes.
// SetUp registers those scenes after the base fixture has prepared the store, and each test opens
// one with StartOn, calls a loader or player, and pumps frames until the asynchronous load shows a
// result. The content system's reference counts then tell whether a clip was given back. Waiting
// is done by condition, since a load takes a varying number of frames.
class AddressedContentTest : public ContentAppTest {
  protected:
    void SetUp() override {
        ContentAppTest::SetUp();
        // Both loaders sit on one object and share an address, so the test can compare them. The
        // bar's maxValue of 100 leaves room for progress in per cent.
        testScenes["Loaders"] = R"({"objects": [
            {"name": "Loaders", "components": [
                {"type": "AddressableSceneLoader", "assetReferenceScene": ["qw_periodictable/PeriodicTableScene"]},
                {"type": "AddressableSceneLoaderLoad", "assetReferenceScene": ["qw_periodictable/PeriodicTableScene"],
                 "loadingView": "Loading", "loadingProgress": "Loading/Bar"}]},
            {"name": "Loading", "active": false, "components": [{"type": "View"}],
             "children": [{"name": "Bar", "components": [{"type": "Slider", "maxValue": 100}]}]}]})";
        // The loader's vb names the component to switch off during a load, here a plain Text whose
        // enabled flag is easy to read. The third address has no asset behind it, to exercise the
        // failing path.
        testScenes["Placer"] = R"({"objects": [
            {"name": "ARCamera", "components": [{"type": "Text", "text": "tracking"}]},
            {"name": "Placer", "components": [{"type": "AddresableReferenceLoader", "vb": "ARCamera",
                "assetReferences": ["qw_dinosaurs/Tyrannosaurus", "qw_dinosaurs/Triceratops", "qw_dinosaurs/NoSuchModel"]}]}]})";
        testScenes["Videos"] = R"({"objects": [
            {"name": "List", "components": [{"type": "VideoPlayer"},
                {"type": "AddressableVideo", "videoClipRefs": ["qw_dinosaurs/Intro"], "videoPlayer": "List"}]},
            {"name": "Single", "components": [{"type": "VideoPlayer"},
                {"type": "AddressedClipPlayer", "videoClipRefs": "qw_galaxy/Intro", "videoPlayer": "Single"}]}]})";
    }
    platform::ContentSystem& Content() { return platform::ContentSystem::Of(e()); }
};

TEST_F(AddressedContentTest, ScenesOfAPackLoadByAddressWithOrWithoutALoadingView) {
    StartOn("Loaders");
    // The list has one address, so index 3 is out of range: it must be logged as an error, and the
    // valid call that follows must still work.
    Get<AddressableSceneLoader>("Loaders")->LoadSceneAddressable(3);
    EXPECT_TRUE(LoggedError("there is no address number 3"));
    Get<AddressableSceneLoader>("Loaders")->LoadSceneAddressable(0);
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("ARScene - PeriodicTable"); }));
    EXPECT_TRUE(Logged("Loading:"));

    // The first load replaced the scene, so it is opened again to get fresh objects for the second
    // loader.
    StartOn("Loaders");
    auto* bar = Get<engine::Slider>("Loading/Bar");
    Get<AddressableSceneLoaderLoad>("Loaders")->LoadSceneAddressable(0);
    bool viewShown = false;
    float most = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // Tested before anything else, because the bar belongs to the Loaders scene and must not
        // be read once the new scene is active.
        if (SceneIs("ARScene - PeriodicTable")) return true;
        viewShown = viewShown || Visible("Loading");
        most = std::max(most, bar->value);
        return false;
    }));
    EXPECT_TRUE(viewShown);
    // A fraction from 0 to 1 could never pass this check, so it tells per cent from a plain ratio.
    EXPECT_GT(most, 1.0f) << "the progress is set in per cent";
}

TEST_F(AddressedContentTest, TemplatesArePlacedWhileTrackingWaitsForTheLoad) {
    StartOn("Placer");
    auto* tracking = Get<engine::Text>("ARCamera");
    auto* placer = Get<AddresableReferenceLoader>("Placer");
    // No load was requested by the test: opening the scene is enough to start template 0.
    EXPECT_FALSE(tracking->enabled()) << "template 0 is loading";
    ASSERT_TRUE(PumpUntil([&] { return Object("Tyrannosaurus") != nullptr; }));
    EXPECT_TRUE(tracking->enabled());

    placer->LoadReferenceByIndex(1);
    // The index changes as soon as the load is requested, before the template exists.
    EXPECT_EQ(placer->currentIntantiateObjectIndex, 1);
    EXPECT_FALSE(tracking->enabled());
    ASSERT_TRUE(PumpUntil([&] { return Object("Triceratops") != nullptr; }));
    EXPECT_TRUE(tracking->enabled());
    EXPECT_NE(Object("Tyrannosaurus"), nullptr) << "a placed template stays";

    // Tracking has to come back after a failure as well, or one bad address would leave it
    // switched off.
    placer->LoadReferenceByIndex(2);
    ASSERT_TRUE(PumpUntil([&] { return tracking->enabled(); })) << "a failed load gives tracking back too";
    EXPECT_EQ(Object("NoSuchModel"), nullptr);
}

TEST_F(AddressedContentTest, EachPlayReleasesItsOwnClipWhenThePlayerStops) {
    StartOn("Videos");
    auto* list = Get<AddressableVideo>("List");
    auto* player = Get<VideoPlayer>("List");
    list->PlayVideo(0);
    // The second call comes before the first clip has loaded. Each call takes its own reference,
    // hence the count of 2, and both must be returned at the end.
    list->PlayVideo(0);
    ASSERT_TRUE(PumpUntil([&] { return player->isPlaying(); }));
    EXPECT_EQ(Content().ReferenceCount("qw_dinosaurs/Intro"), 2);
    // The clip lasts 4 seconds of game time.
    for (int i = 0; i < 5 * 60; ++i) e().Frame();
    // 300 frames of 1/60 s make 5 seconds, one more than the clip needs, so the end has been
    // handled by now.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(Content().ReferenceCount("qw_dinosaurs/Intro"), 0);
    EXPECT_EQ(player->clip(), nullptr);

    list->PlayVideo(0);
    ASSERT_TRUE(PumpUntil([&] { return player->isPlaying(); }));
    list->StopVideo();
    // No frame runs between the stop and this check: the release happens within the call.
    EXPECT_FALSE(Content().IsLoaded("qw_dinosaurs/Intro"));
    EXPECT_TRUE(player->isPlaying()) << "StopVideo releases the clips, not the player";
}

TEST_F(AddressedContentTest, StoppingTheSingleClipTakesThePictureAtOnceAndFreesItANextFrame) {
    StartOn("Videos");
    auto* single = Get<AddressedClipPlayer>("Single");
    auto* player = Get<VideoPlayer>("Single");
    single->PlayVideo();
    ASSERT_TRUE(PumpUntil([&] { return player->isPlaying(); }));
    ASSERT_TRUE(Content().IsLoaded("qw_galaxy/Intro"));
    single->StopVideo();
    // The player loses its clip inside StopVideo, while the content itself is checked only after
    // two more frames. Detaching first means the player never holds a clip that has been freed.
    EXPECT_EQ(player->clip(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    e().Frame();
    e().Frame();
    EXPECT_FALSE(Content().IsLoaded("qw_galaxy/Intro"));
    EXPECT_EQ(single->handle, nullptr);

    // A player torn down mid-clip gives its clip back.
    single->PlayVideo();
    ASSERT_TRUE(PumpUntil([&] { return player->isPlaying(); }));
    // Destroyed while playing and without StopVideo, so the component's own teardown has to
    // release the clip.
    e().Destroy(&single->object());
    e().Frame();
    EXPECT_FALSE(Content().IsLoaded("qw_galaxy/Intro"));
}

}  // namespace
}  // namespace contentapp
