// Camera sources: how a source text is read, image files played in name order with an unreadable one
// passed over, a video file, and a camera device that is not there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "camera_support.h"
#include "engine/log/Log.h"
#include "platform/tracking/vision/CameraSource.h"
#include "platform/tracking/vision/VideoPlugin.h"

using namespace platform::vision;
namespace fs = std::filesystem;
using visiontest::TempFolder;
using visiontest::WriteBytes;
using visiontest::WriteShade;

namespace {

// Reads the blue value of the top left pixel. One pixel is enough because WriteShade fills the
// whole picture with one value; the image must be 8-bit with three channels, or `at<cv::Vec3b>`
// would misread it.
int ShadeOf(const CameraFrame& frame) {
    return frame.image.at<cv::Vec3b>(0, 0)[0];
}

}  // namespace

TEST(CameraSource, SourceTextsNameFoldersFilesVideosAndDevices) {
    TempFolder dir;
    fs::create_directories(dir.path / "frames");
    fs::create_directories(dir.path / "empty");
    // Written out of name order, so that the expected a, b, c has to come from sorting. The
    // upper-case extension of c.PNG counts as an image, while notes.txt must be left out of the
    // list.
    WriteShade(dir / "frames/b.png", 20);
    WriteShade(dir / "frames/a.jpg", 10);
    WriteShade(dir / "frames/c.PNG", 30);
    WriteBytes(dir / "frames/notes.txt", "not a frame");
    // An empty file is enough here: it is still expected to parse as a video, so its content plays
    // no part until the source is opened.
    WriteBytes(dir / "clip.mp4", "");
    WriteShade(dir / "one.png", 5);

    struct Case {
        std::string text;
        bool ok;
        CameraSourceKind kind;
        std::vector<std::string> files;
        int device;
        std::string error;  // part of the error text
    };
    // A list separated by commas keeps the order it was written in: one.png stays ahead of
    // frames/a.jpg, though sorting would swap them. Device numbers run from 0 to 99, so 100 is the
    // first one refused. In the failing rows kind, files and device are placeholders that the loop
    // does not compare.
    const Case cases[] = {
        {dir / "frames",
         true,
         CameraSourceKind::Images,
         {dir / "frames/a.jpg", dir / "frames/b.png", dir / "frames/c.PNG"},
         -1,
         ""},
        {"  " + (dir / "one.png") + " ", true, CameraSourceKind::Images, {dir / "one.png"}, -1, ""},
        {(dir / "one.png") + ", " + (dir / "frames/a.jpg"),
         true,
         CameraSourceKind::Images,
         {dir / "one.png", dir / "frames/a.jpg"},
         -1,
         ""},
        {dir / "clip.mp4", true, CameraSourceKind::Video, {dir / "clip.mp4"}, -1, ""},
        {"device:3", true, CameraSourceKind::Device, {}, 3, ""},
        {"device:", false, {}, {}, -1, "device:0 to device:99"},
        {"device:100", false, {}, {}, -1, "device:0 to device:99"},
        {"device:1x", false, {}, {}, -1, "device:0 to device:99"},
        {dir / "missing", false, {}, {}, -1, "no such folder or file"},
        {dir / "empty", false, {}, {}, -1, "holds no image files"},
        {(dir / "one.png") + "," + (dir / "gone.png"), false, {}, {}, -1, "no image file"},
        {" ", false, {}, {}, -1, "no camera source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedCameraSource parsed;
        std::string error;
        // ASSERT rather than EXPECT, because the checks below read either `error` or `parsed`
        // depending on this result.
        ASSERT_EQ(ParseCameraSource(c.text, parsed, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.files, c.files);
        EXPECT_EQ(parsed.device, c.device);
    }
}

TEST(CameraSource, ImageFilesPlayInNameOrderAndAnUnreadableOneIsSkipped) {
    TempFolder dir;
    WriteShade(dir / "f0.png", 10);
    // The PNG signature is right but what follows is not a chunk, so the file looks like a PNG and
    // then fails to decode.
    WriteBytes(dir / "f1.png", "\x89PNG\r\n\x1a\n truncated");
    WriteShade(dir / "f2.png", 30);
    WriteShade(dir / "f3.png", 40, {64, 48});
    cv::Mat grey(24, 32, CV_8UC1, cv::Scalar(50));
    ASSERT_TRUE(WriteImageFile(dir / "f4.png", grey));

    std::string error;
    auto source = CameraSource::Open(dir.path.string(), error, 15);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->kind(), CameraSourceKind::Images);
    EXPECT_EQ(source->framesPerSecond(), 15);
    // The unreadable f1.png is counted as well: the count is of files found, not of frames that
    // will play.
    EXPECT_EQ(source->frameCount(), 5);

    auto mark = engine::Log::NextSequence();
    CameraFrame frame;
    ASSERT_TRUE(source->Read(0, frame));
    EXPECT_EQ(frame.index, 0);
    EXPECT_EQ(ShadeOf(frame), 10);
    // The index asked for is a lower bound. Frame 1 cannot be decoded, so the read moves on to 2,
    // and `frame.index` tells the caller which one it got.
    ASSERT_TRUE(source->Read(1, frame)) << "the unreadable frame gives way to the next";
    EXPECT_EQ(frame.index, 2);
    EXPECT_EQ(frame.name, dir / "f2.png");
    EXPECT_TRUE(engine::Log::Contains("f1.png cannot be read as an image; it is skipped", mark));
    // Frames nobody asked for in time are passed over; a frame of another size is fine.
    ASSERT_TRUE(source->Read(3, frame));
    EXPECT_EQ(frame.image.size(), cv::Size(64, 48));
    // Frame 3 has been played, so asking for 0 gives the next one, 4.
    ASSERT_TRUE(source->Read(0, frame)) << "a source never plays backwards";
    EXPECT_EQ(frame.index, 4);
    EXPECT_EQ(frame.image.type(), CV_8UC3) << "grey files come as BGR like every frame";
    // Frame 4 was the last. From here a read fails whether it asks past the end or for an index
    // already played.
    EXPECT_FALSE(source->Read(5, frame));
    EXPECT_FALSE(source->Read(0, frame));

    // On a worker thread the reports wait to be taken instead of reaching the log.
    auto kept = CameraSource::Open((dir / "f1.png") + "," + (dir / "f2.png"), error);
    ASSERT_TRUE(kept);
    // Must be set before the read that meets the bad file, so that its report is kept for
    // TakeErrors. The empty log since the new mark shows that nothing was written there as well.
    kept->KeepErrors(true);
    mark = engine::Log::NextSequence();
    ASSERT_TRUE(kept->Read(0, frame));
    EXPECT_EQ(ShadeOf(frame), 30);
    EXPECT_TRUE(engine::Log::Since(mark).empty());
    auto errors = kept->TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("f1.png"), std::string::npos);
    // Taking the errors also clears them, so a second call right after the first returns nothing.
    EXPECT_TRUE(kept->TakeErrors().empty());
}

TEST(CameraSource, AVideoFilePlaysItsFramesAtItsRate) {
    TempFolder dir;
    // Six frames of 64x48 at 12 per second, frame i of shade 40 i (Motion JPEG).
    const std::string file = QUORREL_FIXTURES_DIR "/video/clip.avi";
    std::string error;
    auto source = CameraSource::Open(file, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->kind(), CameraSourceKind::Video);
    EXPECT_DOUBLE_EQ(source->framesPerSecond(), 12);
    CameraFrame frame;
    ASSERT_TRUE(source->Read(0, frame));
    EXPECT_EQ(frame.index, 0);
    EXPECT_EQ(frame.image.size(), cv::Size(64, 48));
    // Jumping from 0 to 3 passes over frames 1 and 2. The shade should be 3 * 40 = 120, give or
    // take 6 for the lossy compression.
    ASSERT_TRUE(source->Read(3, frame));
    EXPECT_EQ(frame.index, 3);
    EXPECT_NEAR(ShadeOf(frame), 120, 6);
    // Goes on from frame 3 by asking for one past the last index received. Indices 4 and 5 succeed
    // and 6 fails, which leaves `last` at 5, the final one of six.
    int last = frame.index;
    while (source->Read(last + 1, frame)) last = frame.index;
    EXPECT_EQ(last, 5);

    // The name says video, so the failure has to come from opening the content and not from
    // parsing the source text.
    WriteBytes(dir / "broken.mp4", "this is no video at all");
    EXPECT_FALSE(CameraSource::Open(dir / "broken.mp4", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST(CameraSource, WithoutTheVideoModuleVideosAndDevicesFailClearlyAndImagesStillPlay) {
    TempFolder dir;
    WriteShade(dir / "f0.jpg", 60);
    // The variable belongs to the whole process and would affect later tests. Up to the unsetenv
    // below only EXPECT is used, since a failing ASSERT would return and leave it set.
    ASSERT_EQ(::setenv("QUORREL_VIDEO_PLUGIN", (dir / "missing/libquorrel_video.so").c_str(), 1), 0);
    std::string error;
    for (const std::string& source :
         {std::string(QUORREL_FIXTURES_DIR "/video/clip.avi"), std::string("device:0")}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(CameraSource::Open(source, error));
        EXPECT_NE(error.find("need the video module libquorrel_video.so"), std::string::npos) << error;
        EXPECT_NE(error.find("missing/libquorrel_video.so (no such file)"), std::string::npos) << error;
    }
    // Opened while the variable still points at the missing module, which shows that image files
    // do not need it. The result is asserted only after the variable is cleared.
    auto images = CameraSource::Open(dir / "f0.jpg", error);
    ::unsetenv("QUORREL_VIDEO_PLUGIN");
    ASSERT_TRUE(images) << error;
    CameraFrame frame;
    ASSERT_TRUE(images->Read(0, frame));
    EXPECT_NEAR(ShadeOf(frame), 60, 2);

    // A file that is not a module of ours is refused with the reason, not loaded.
    WriteBytes(dir / "bogus.so", "not a shared object");
    EXPECT_FALSE(LoadVideoPluginFrom({dir / "bogus.so"}, error));
    EXPECT_NE(error.find("bogus.so ("), std::string::npos) << error;
}

TEST(CameraSource, AMissingCameraDeviceIsAClearError) {
    std::string error;
    // 97 lies within the 0 to 99 that the parser accepts, so the error comes from looking for the
    // device. The test relies on the machine having no camera with that number.
    EXPECT_FALSE(CameraSource::Open("device:97", error));
    EXPECT_EQ(error, "camera source: there is no camera device 97");
}
