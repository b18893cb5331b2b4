// Media fetched from the embedded store and kept locally: the versioned video streamed while the file
// downloader fetches it and played from disk afterwards, the plain video with its song, and the media
// test screen's download into its type folder and upload with PUT.
#include <mutex>

#include "content/DownloadVideo.h"
#include "content/DownloadVideoFromServer.h"
#include "content/UploadDownloadManager.h"
#include "engine/audio/AudioSource.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

using platform::VideoPlayer;

// Runs the video components in small JSON scenes against the embedded store and compares the files
// they leave on disk with the store's own, byte for byte. SetUp runs the base fixture first and
// then adds the scenes, which StartOn opens by name. A case then pumps frames until a flag, a file
// or a log line shows that the transfer is over, and looks at the player, the data folder and the
// log. Two cases stop the store and open the same scene again, so what plays then can only come
// from local files.
class MediaTest : public ContentAppTest {
  protected:
    void SetUp() override {
        ContentAppTest::SetUp();
        testScenes["VersionedVideo"] = R"({"objects": [{"name": "Video", "components": [
            {"type": "VideoPlayer", "playOnAwake": true},
            {"type": "DownloadVideoFromServer", "videoName": "solarSystem.mp4", "vp": "Video"}]}]})";
        testScenes["PlainVideo"] = R"({"objects": [{"name": "Video", "components": [
            {"type": "VideoPlayer"}, {"type": "AudioSource", "playOnAwake": false},
            {"type": "DownloadVideo", "videoToPlay": "Video", "audioSource": "Video"}]}]})";
        testScenes["MediaScreen"] = R"({"objects": [{"name": "Media", "components": [
            {"type": "VideoPlayer"},
            {"type": "UploadDownload.DownloadManager", "downloadableObjectType": 3, "videoPlayer": "Media"}]}]})";
    }
    fs::path LocalVideo() const { return Data() / "content/Android/solarSystem.mp4"; }
    // value() throws when the store's file cannot be read, so a comparison cannot pass with both
    // sides missing. The local side stays optional, and a missing local file compares unequal.
    std::string StoreVideo() const {
        return engine::ReadFile(storeRoot / "version2/video/solarSystem.mp4").value();
    }
};

TEST_F(MediaTest, TheVersionedVideoStreamsWhileItDownloadsAndPlaysFromDiskAfterwards) {
    StartOn("VersionedVideo");
    auto* fetch = Get<DownloadVideoFromServer>("Video");
    auto* player = Get<VideoPlayer>("Video");
    // Looked at before the case pumps any frames of its own: playback starts from the store's
    // address and does not wait for the local copy.
    EXPECT_EQ(player->source(), VideoPlayer::Source::Url);
    EXPECT_EQ(player->url(), store.url() + "version2/video/solarSystem.mp4");
    ASSERT_TRUE(PumpUntil([&] { return fetch->isDownloadVideoComplete; }));
    EXPECT_EQ(engine::ReadFile(LocalVideo()), StoreVideo());

    // Later runs need no store at all.
    store.Stop();
    StartOn("VersionedVideo");
    player = Get<VideoPlayer>("Video");
    EXPECT_EQ(player->source(), VideoPlayer::Source::File);
    EXPECT_EQ(player->url(), LocalVideo().string());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(Logged("Does solarSystem.mp4 exist: True"));
}

TEST_F(MediaTest, AnEmptyCopyAnywhereUnderContentIsDeletedAndFetchedAgain) {
    WriteFile(LocalVideo(), "");
    // The download goes to the Android folder, so this second copy shows that the clean-up reaches
    // other folders under content/ too.
    WriteFile(Data() / "content/Gif/solarSystem.mp4", "");
    StartOn("VersionedVideo");
    EXPECT_FALSE(fs::exists(Data() / "content/Gif/solarSystem.mp4"));
    EXPECT_EQ(Get<VideoPlayer>("Video")->source(), VideoPlayer::Source::Url);
    auto* fetch = Get<DownloadVideoFromServer>("Video");
    ASSERT_TRUE(PumpUntil([&] { return fetch->isDownloadVideoComplete; }));
    EXPECT_EQ(engine::ReadFile(LocalVideo()), StoreVideo());
}

TEST_F(MediaTest, ThePlainVideoIsWrittenWholeAndTheSongPlays) {
    fs::create_directories(Data());
    // The song must already lie in the data folder, since the clip is expected to carry this
    // file's name; the failing case below leaves it out and expects a log line about it.
    fs::copy_file(storeRoot / "video/Song.mp3", Data() / "Song.mp3");
    StartOn("PlainVideo");
    auto* player = Get<VideoPlayer>("Video");
    auto* audio = Get<engine::AudioSource>("Video");
    ASSERT_TRUE(
        PumpUntil([&] { return player->source() == VideoPlayer::Source::File && audio->isPlaying(); }));
    EXPECT_EQ(engine::ReadFile(Data() / "tongueVideo.mp4"),
              engine::ReadFile(storeRoot / "video/tongueVideo.mp4"));
    EXPECT_EQ(audio->clip->name, "Song.mp3");
    EXPECT_TRUE(Logged("Download Progress:"));

    store.Stop();
    // Moves the log window past the first run, so the next check cannot be satisfied by an older
    // line.
    logFrom = engine::Log::NextSequence();
    StartOn("PlainVideo");
    EXPECT_TRUE(Logged("Got Local Content"));
    EXPECT_EQ(Get<VideoPlayer>("Video")->url(), (Data() / "tongueVideo.mp4").string());
}

TEST_F(MediaTest, AFailedPlainDownloadWritesNothing) {
    fs::remove(storeRoot / "video/tongueVideo.mp4");
    StartOn("PlainVideo");
    ASSERT_TRUE(PumpUntil([&] { return Logged("404"); }));
    // A few more frames after the error is logged give a late write the chance to show itself
    // before the file's absence is checked.
    Pump(10);
    EXPECT_FALSE(fs::exists(Data() / "tongueVideo.mp4"));
    EXPECT_TRUE(Logged("Song.mp3")) << "the missing song is reported too";
}

TEST_F(MediaTest, TheMediaScreenDownloadsIntoItsTypeFolderOnceAndUploadsWithPut) {
    StartOn("MediaScreen");
    auto* download = Get<engine::Button>("Media/Download");
    ASSERT_TRUE(download->Click());
    const fs::path file = Data() / "video/respiratoryVideo.mp4";
    // The contents are compared as soon as the file exists, so it has to appear under its final
    // name already complete.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(file); }));
    EXPECT_EQ(engine::ReadFile(file),
              engine::ReadFile(storeRoot / "Tandrel/version1/video/respiratoryVideo.mp4"));
    EXPECT_TRUE(Logged("File Not Exist! Downloading file..."));
    ASSERT_TRUE(PumpUntil([&] { return Get<VideoPlayer>("Media")->url() == file.string(); }));

    ASSERT_TRUE(download->Click());
    Pump(2);
    EXPECT_TRUE(Logged("File Exist! Skip downloading file..."));

    // The default upload address is the embedded store's: it keeps what arrives under uploads/.
    ASSERT_TRUE(Get<engine::Button>("Media/Upload")->Click());
    ASSERT_TRUE(PumpUntil([&] { return Logged("File sent successfully"); }));
    const auto uploads = FilesUnder(store.uploadsFolder());
    // Only the number of files and the bytes are fixed here; the name the store gives the upload
    // is left open.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(engine::ReadFile(store.uploadsFolder() / uploads[0]), engine::ReadFile(file));
}

}  // namespace
}  // namespace contentapp
