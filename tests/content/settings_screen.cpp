// The settings screen: which series have downloaded files or packs, deleting exactly what a row names
// (and the animated pictures) after the confirmation, the toast that says what went, and the toast's own
// clearing of the current series' pack where a screen asks for it.
#include "app/ToastMessage.h"
#include "content/DownloadedContentDirectory.h"
#include "engine/ui/CanvasGroup.h"
#include "platform/content/ContentSystem.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

const char* const kEntries[4] = {"Space", "LandAnimals", "FourSeasons", "Dinosaurs"};

class SettingsScreenTest : public ContentAppTest {
  protected:
    fs::path Series() const { return Data() / "content/Android"; }
    void Files(const std::vector<std::string>& names) {
        for (const auto& n : names) WriteFile(Series() / n, "media");
    }
    bool Tap(const std::string& path) {
        auto* b = Get<engine::Button>(path);
        bool clicked = b && b->Click();
        e().Frame();
        return clicked;
    }
    // Which of the four entries can be tapped, as "1010".
    std::string Enabled() {
        std::string out;
        for (const char* entry : kEntries)
            out += Get<engine::Button>(std::string("Canvas/Downloads/") + entry)->interactable ? '1' : '0';
        return out;
    }
    DownloadedContentDirectory* Directory() { return Get<DownloadedContentDirectory>("Directory"); }
    bool PackCached(const std::string& label) {
        auto& content = platform::ContentSystem::Of(e());
        for (const auto* bundle : content.catalog()->BundlesFor(label))
            if (!content.IsBundleCached(*bundle)) return false;
        return true;
    }
    void DownloadPack(const std::string& label) {
        auto op = platform::ContentSystem::Of(e()).DownloadDependencies(label);
        ASSERT_TRUE(PumpUntil([&] { return op->isDone(); }));
        ASSERT_FALSE(op->failed()) << op->error();
    }
};

TEST_F(SettingsScreenTest, AnEntryIsEnabledByTheFirstSeriesWordInAFileDirectlyInTheFolder) {
    struct Case {
        std::vector<std::string> files;
        const char* enabled;
    } cases[] = {
        {{}, "0000"},
        {{"dinosaurs_intro.mp4"}, "0001"},
        {{"space_and_dinosaurs.mp4"}, "1000"},  // "space" is tested first
        {{"landanimals.mp4", "fourseasons.mp4"}, "0110"},
        {{"Space.mp4", "nested/space.mp4", "galaxy.mp4"},
         "0000"},  // case-sensitive; sub-folders are not listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        fs::remove_all(Series());
        Files(c.files);
        StartOn("Settings");
        EXPECT_EQ(Enabled(), "0000") << "nothing is enabled before the list is opened";
        ASSERT_TRUE(Tap("Canvas/DownloadsButton"));
        EXPECT_TRUE(Visible("Canvas/Downloads"));
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

TEST_F(SettingsScreenTest, DeletingASeriesRemovesEveryFileCarryingItsWordAndShowsTheToast) {
    Files({"space_intro.mp4", "dinosaurs_in_space.mp4", "dinosaurs_intro.mp4"});
    WriteFile(Data() / "content/Gif/wave.gif", "gif");
    StartOn("Settings");
    ASSERT_TRUE(Tap("Canvas/DownloadsButton"));
    ASSERT_EQ(Enabled(), "1001");

    ASSERT_TRUE(Tap("Canvas/Downloads/Space"));
    EXPECT_EQ(Prefs().GetString(engine::PrefSpace::App, "DeleteItem"), "Space");
    EXPECT_TRUE(Visible("Canvas/ConfirmDelete"));
    ASSERT_TRUE(Tap("Canvas/ConfirmDelete/YesButton"));
    EXPECT_EQ(FilesUnder(Series()), (std::vector<std::string>{"dinosaurs_intro.mp4"}));
    EXPECT_EQ(CountLogged("File Deleted"), 2);
    EXPECT_TRUE(fs::exists(Data() / "content/Gif/wave.gif"))
        << "only the animated-picture entry empties that folder";
    EXPECT_EQ(Enabled(), "0001") << "the list is refreshed";
    EXPECT_FALSE(Visible("Canvas/ConfirmDelete"));
    EXPECT_EQ(TextOf("Canvas/Toast/Message"), "Space and Galaxy has been deleted.");

    ASSERT_TRUE(Tap("Canvas/Downloads/Gif"));
    ASSERT_TRUE(Tap("Canvas/ConfirmDelete/YesButton"));
    EXPECT_FALSE(fs::exists(Data() / "content/Gif/wave.gif"));
    EXPECT_TRUE(fs::exists(Series() / "dinosaurs_intro.mp4"));
}

// Series packs live in the pack cache: their rows are enabled, and a "Yes" removes that series' pack
// only (what another pack on the device shares stays), whatever series was played last.
TEST_F(SettingsScreenTest, PacksOnTheDeviceAreListedAndOnlyTheChosenOneIsDeleted) {
    Prefs().SetString(engine::PrefSpace::App, "CurrentProductName", "qw_galaxy");
    StartOn("Settings");
    DownloadPack("qw_dinosaurs");
    DownloadPack("qw_galaxy");
    ASSERT_TRUE(Tap("Canvas/DownloadsButton"));
    EXPECT_EQ(Enabled(), "1001");

    ASSERT_TRUE(Tap("Canvas/Downloads/Dinosaurs"));
    ASSERT_TRUE(Tap("Canvas/ConfirmDelete/YesButton"));
    EXPECT_FALSE(PackCached("qw_dinosaurs"));
    EXPECT_TRUE(PackCached("qw_galaxy")) << "the current series' pack is not touched";
    EXPECT_EQ(Enabled(), "1000");
    EXPECT_EQ(TextOf("Canvas/Toast/Message"), "Dinosaurs has been deleted.");

    // Nothing of the row left: the toast says so (a second toast only changes the text).
    Get<DownloadedContentDirectory>("Directory")->SetItemToDeleteByName("Dinosaurs");
    ASSERT_TRUE(Tap("Canvas/ConfirmDelete/YesButton"));
    EXPECT_EQ(TextOf("Canvas/Toast/Message"), "Nothing was deleted.");
    EXPECT_TRUE(PackCached("qw_galaxy"));

    // The last pack goes with its shared sounds; a new start lists nothing.
    ASSERT_TRUE(Tap("Canvas/Downloads/Space"));
    ASSERT_TRUE(Tap("Canvas/ConfirmDelete/YesButton"));
    EXPECT_TRUE(FilesUnder(platform::ContentSystem::CacheFolder() / "bundles").empty());
    StartOn("Settings");
    ASSERT_TRUE(Tap("Canvas/DownloadsButton"));
    EXPECT_EQ(Enabled(), "0000");
}

TEST_F(SettingsScreenTest, WithoutAPlatformFlagOrAKnownEntryNothingIsDeleted) {
    Files({"space_intro.mp4"});
    WriteFile(Data() / "content/Gif/wave.gif", "gif");
    StartOn("Settings");
    DownloadedContentDirectory* d = Directory();
    d->SetItemToDeleteByName("Space");
    d->isAndroid = false;
    d->DeleteOneInDirectory();
    EXPECT_TRUE(fs::exists(Series() / "space_intro.mp4"));
    EXPECT_EQ(Enabled(), "1000") << "the list is still refreshed";

    d->isAndroid = true;
    for (const char* item : {"space", "Spaceship", "GifX"}) {
        SCOPED_TRACE(item);
        d->SetItemToDeleteByName(item);
        d->DeleteOneInDirectory();
        d->DeleteGifDirectory();
        EXPECT_TRUE(fs::exists(Series() / "space_intro.mp4"));
    }
    EXPECT_FALSE(fs::exists(Data() / "content/Gif/wave.gif"))
        << "an item containing Gif empties the animated pictures";

    // Flags set twice over delete once; a missing folder is an empty one.
    d->isEditor = d->isIos = true;
    d->SetItemToDeleteByName("Space");
    d->DeleteOneInDirectory();
    EXPECT_FALSE(fs::exists(Series() / "space_intro.mp4"));
    fs::remove_all(Data() / "content");
    d->DisplayDirectory();
    d->DeleteGifDirectory();
    EXPECT_EQ(Enabled(), "0000");
}

TEST_F(SettingsScreenTest, ASecondToastOnlyChangesTheTextAndTheCacheIsClearedOnce) {
    Prefs().SetString(engine::PrefSpace::App, "CurrentProductName", "qw_dinosaurs");
    StartOn("Settings");
    DownloadPack("qw_dinosaurs");
    auto* toast = Get<ToastMessage>("Canvas/Toast");
    toast->clearsCurrentPack = true;  // the settings screen's own toast clears nothing
    auto* group = Get<engine::CanvasGroup>("Canvas/Toast");

    const double begin = e().time().time;
    auto runTo = [&](double seconds) {
        while (e().time().time - begin < seconds) e().Frame();
    };
    const fs::path saved = dir / "saved-pack-cache";
    fs::copy(platform::ContentSystem::CacheFolder(), saved, fs::copy_options::recursive);
    toast->ShowToastMessage("Dinosaurs");
    EXPECT_EQ(TextOf("Canvas/Toast/Message"), "Dinosaurs has been deleted.");
    EXPECT_FALSE(PackCached("qw_dinosaurs"));
    // The pack is put back, so that a second clearing would show.
    fs::copy(saved, platform::ContentSystem::CacheFolder(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(PackCached("qw_dinosaurs"));
    runTo(1.0);
    toast->ShowToastMessage("Galaxy");
    EXPECT_EQ(TextOf("Canvas/Toast/Message"), "Galaxy has been deleted.");
    EXPECT_TRUE(PackCached("qw_dinosaurs")) << "the running toast clears nothing more";

    runTo(1.6);
    EXPECT_NEAR(group->alpha, 1.0f, 0.05f) << "faded in by 1.5 s";
    runTo(3.4);
    EXPECT_GT(group->alpha, 0.3f) << "still fading out";
    EXPECT_TRUE(toast->tweenIsPlaying);
    runTo(4.7);
    EXPECT_NEAR(group->alpha, 0.0f, 0.01f);
    EXPECT_FALSE(toast->tweenIsPlaying);
}

}  // namespace
}  // namespace contentapp
