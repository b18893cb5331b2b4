// The video player model on the engine's manual clock, with clips whose length comes from the file or
// the clip, and the MP4 length reader on real and broken files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/storage/Files.h"
#include "platform/content/ContentAssets.h"
#include "platform/content/VideoPlayer.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

const fs::path kDemoVideo = fs::path(QUORREL_ASSETS_DIR) / "store" / "video" / "tongueVideo.mp4";

TEST(VideoPlayer, PlaysALocalFileForItsLengthThenStops) {
    engine::Engine engine;
    auto* player = engine.CreateObject("Screen")->AddComponent<VideoPlayer>();
    player->SetFile(kDemoVideo.string());
    EXPECT_DOUBLE_EQ(player->length(), 5.0);
    player->Play();
    EXPECT_TRUE(player->isPrepared());
    EXPECT_TRUE(player->isPlaying());
    engine.RunFor(4.9);
    EXPECT_TRUE(player->isPlaying());
    engine.RunFor(0.2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 5.0);

    // Looping wraps around instead; Stop goes back to the start.
    player->isLooping = true;
    player->Stop();
    player->Play();
    engine.RunFor(7.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 2.0, 0.05);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0);
}

TEST(VideoPlayer, AStreamIsPreparedOnTheNextFrameAndAMissingFileNever) {
    engine::Engine engine;
    auto* player = engine.CreateObject("Screen")->AddComponent<VideoPlayer>();
    player->SetClip(VideoClipFromUrl("http://127.0.0.1:1/video/clip.mp4", 3.0));
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    engine.Frame();
    EXPECT_TRUE(player->isPrepared());
    EXPECT_TRUE(player->isPlaying());
    engine.RunFor(3.1);
    EXPECT_FALSE(player->isPlaying());

    player->SetFile("/nonexistent/clip.mp4");
    player->Play();
    engine.Frame();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
}

TEST(Mp4Duration, ReadsTheLengthAndRefusesBrokenFiles) {
    EXPECT_DOUBLE_EQ(ReadMp4Duration(kDemoVideo), 5.0);
    testing::TempDir dir;
    auto bytes = engine::ReadFile(kDemoVideo);
    ASSERT_TRUE(bytes);
    // Cut inside the moov box, a box size that runs past the end, no file at all, not an MP4.
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "cut.mp4", std::string_view(*bytes).substr(0, 40)));
    std::string oversized = *bytes;
    oversized[28] = '\x7f';  // the moov box's size
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "oversized.mp4", oversized));
    ASSERT_TRUE(
        engine::WriteFileAtomic(dir.path / "text.mp4", std::string_view("just some text here, long enough")));
    for (const char* name : {"cut.mp4", "oversized.mp4", "missing.mp4", "text.mp4"})
        EXPECT_EQ(ReadMp4Duration(dir.path / name), 0.0) << name;
}

}  // namespace
}  // namespace platform
