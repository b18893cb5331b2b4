// Photos of the screen: what is saved equals what was drawn, the interface is hidden from the picture
// and comes back whatever the gallery answers, the polaroid's timing, unique album names, and picks.
#include "recording/Screenshots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/storage/Files.h"
#include "engine/ui/CanvasGroup.h"
#include "platform/gallery/Gallery.h"
#include "tests/recording/RecordingFixture.h"
#include "tests/support/TestSupport.h"

namespace rectest {
namespace {

// Paints every frame with a pattern of its own and notes what the interface looked like meanwhile.
class PatternBackend : public engine::RenderBackend {
  public:
    // Runs at the end of Draw, once image holds the new frame, so a test's hook can read both the
    // pixels and the state of the scene they were drawn from.
    std::function<void()> onDraw;
    void Draw(const engine::RenderFrame& frame) override {
        ++frames;
        image.width = frame.width;
        image.height = frame.height;
        image.pixels.resize(std::size_t(frame.width) * std::size_t(frame.height) * 4);
        // Alpha is 255 and the other bytes depend on the frame number, so a photo of the wrong
        // frame is noticed: the first byte is 13 in frame 1 and 26 in frame 2. The pattern repeats
        // only after 256 frames.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = (i % 4 == 3) ? 255 : std::uint8_t((i * 7 + std::size_t(frames) * 13) & 0xff);
        if (onDraw) onDraw();
    }
    // Hands back the last frame drawn. Before the first Draw the width is 0, and the read reports
    // failure.
    bool ReadPixels(engine::ImageRGBA& out) override {
        out = image;
        return image.width > 0;
    }
    int frames = 0;
    engine::ImageRGBA image;
};

// Alpha is left out of the comparison, so only a difference in colour counts. The sizes are
// compared first, which keeps the index within b as long as both images hold four bytes per pixel.
bool SameRgb(const engine::ImageRGBA& a, const engine::ImageRGBA& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (i % 4 != 3 && a.pixels[i] != b.pixels[i]) return false;
    return true;
}

class PhotoTest : public RecordingTest {
  public:
    void SetUp() override {
        RecordingTest::SetUp();
        engine::Settings::Instance().Set("gallery.folder", (dir / "Pictures").string());
        engine::Paths::SetTemporaryCachePath((dir / "cache").string());
    }
    // Starts an engine with a 48x32 screen and puts the pattern backend in place before the scene
    // loads, so the frame run here is already drawn by it. The renderer owns the backend; the raw
    // pointer is taken before the move and must not be used once that engine is gone.
    engine::Engine& OpenOn(const std::string& scene) {
        engine::Engine& e = Start();
        e.screen().SetResolution(48, 32, false);
        auto b = std::make_unique<PatternBackend>();
        backend = b.get();
        engine::Renderer::Of(e).SetBackend(std::move(b));
        EXPECT_TRUE(e.scenes().LoadSceneNow(scene));
        e.Frame();
        return e;
    }
    engine::CanvasGroup& interface() { return *Get<engine::CanvasGroup>("Canvas/Interface"); }
    engine::CanvasGroup& polaroid() { return *Get<engine::CanvasGroup>("Canvas/Polaroid"); }

    PatternBackend* backend = nullptr;
};

TEST_F(PhotoTest, ThePolaroidCameraSavesTheFrameWithoutTheInterfaceAndShowsThePreview) {
    OpenOn("PhotoBooth");
    // -1 means that no frame without the interface has been drawn yet.
    float alphaWhenDrawn = -1;
    engine::ImageRGBA drawn;
    // Only the first frame drawn with the interface hidden is copied. Later frames carry another
    // pattern, and overwriting the copy with one of them would make the comparison with the saved
    // files fail.
    backend->onDraw = [&] {
        if (alphaWhenDrawn < 0 && interface().alpha == 0) {
            alphaWhenDrawn = 0;
            drawn = backend->image;
        }
    };
    ASSERT_TRUE(Click("Canvas/Interface/TakePhoto"));
    // By the time Click returns, the frame without the interface has been drawn, while the
    // polaroid is still hidden because the save has not completed.
    EXPECT_EQ(alphaWhenDrawn, 0) << "the frame captured was drawn without the interface";
    EXPECT_EQ(polaroid().alpha, 0);
    // The gallery completes a save in a later frame, so the files are looked for only after two
    // more.
    e().Frame();
    e().Frame();
    const fs::path saved = dir / "Pictures/3DAR Brevant/Screenshot 1.png";
    ASSERT_TRUE(fs::exists(saved));
    auto inAlbum = engine::ReadPng(saved);
    auto shared = engine::ReadPng(screenshots::SharedImagePath());
    ASSERT_TRUE(inAlbum && shared);
    EXPECT_TRUE(SameRgb(*inAlbum, drawn));
    EXPECT_TRUE(SameRgb(*shared, drawn));
    // The preview may take up to a second to become fully visible; by then the interface must be
    // back too.
    e().RunUntil([&] { return polaroid().alpha == 1; }, 1);
    EXPECT_EQ(interface().alpha, 1);
    EXPECT_EQ(Get<engine::Text>("Canvas/Polaroid/Console")->text, "\nSaved photo to your library.");
    EXPECT_TRUE(Logged("\nScreenshot finished saving to " + screenshots::SharedImagePath()));

    // A second photo during the preview: the preview lasts 3 seconds from the second completion.
    e().RunFor(2.0);
    Click("Canvas/Interface/TakePhoto");
    e().RunFor(0.1);
    EXPECT_TRUE(fs::exists(dir / "Pictures/3DAR Brevant/Screenshot 2.png"));
    // This ends 2.6 seconds after the second press but more than 4.6 after the first. A preview
    // still timed from the first photo would be gone by now, so its being visible shows that the 3
    // seconds began again.
    e().RunFor(2.5);
    EXPECT_EQ(polaroid().alpha, 1);
    // Now 3.2 seconds have passed since the second press, so the preview is over and its text has
    // been emptied.
    e().RunFor(0.6);
    EXPECT_EQ(polaroid().alpha, 0);
    EXPECT_EQ(Get<engine::Text>("Canvas/Polaroid/Console")->text, "");
}

// The answer is set before the scene opens. A refusal has to undo the hiding of the interface
// without showing the polaroid, and must not even create the album folder.
TEST_F(PhotoTest, ADeniedGalleryBringsTheInterfaceBackAtOnce) {
    engine::Settings::Instance().Set("permissions.gallery", std::string("deny"));
    OpenOn("PhotoBooth");
    Click("Canvas/Interface/TakePhoto");
    e().RunFor(0.1);
    EXPECT_EQ(interface().alpha, 1);
    EXPECT_TRUE(Logged("Permission result: Denied"));
    EXPECT_FALSE(Logged("Saved photo"));
    EXPECT_EQ(polaroid().alpha, 0);
    EXPECT_FALSE(fs::exists(dir / "Pictures/3DAR Brevant"));
}

TEST_F(PhotoTest, TheFlashCameraNamesThePhotoByProductAndLocalTime) {
    // The file name uses local time, so the zone is fixed to UTC, and tzset makes the C library
    // take up the changed variable. Without it the expected hour would depend on the machine.
    testsupport::EnvVar tz{"TZ", "UTC"};
    ::tzset();
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. timegm reads the fields as
    // UTC, and the photo's name therefore ends in 2024-03-05_14-05-09.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    const std::time_t t = ::timegm(&when);
    // The clock is a replaceable function shared by the whole program, so the real one is put back
    // near the end of the test.
    screenshots::now = [t] { return t; };
    // The AR scene's photo buttons, without the AR session around them.
    testScenes["Photos"] = R"({"objects": [
        {"name": "Screenshots", "components": [{"type": "NormalMode_ScreenShot", "Blink": "Canvas/Blink"},
                                               {"type": "NormalMode_Share"}]},
        {"name": "Canvas", "children": [
            {"name": "CameraButton", "components": [{"type": "Button", "onClick": [
                {"target": "Screenshots", "component": "NormalMode_ScreenShot", "op": "CaptureScreenshot"}]}]},
            {"name": "ShareButton", "components": [{"type": "Button", "onClick": [
                {"target": "Screenshots", "component": "NormalMode_Share", "op": "ClickShare"}]}]},
            {"name": "Blink", "active": false, "components": [{"type": "Image"}]}]}]})";
    OpenOn("Photos");
    EXPECT_TRUE(e().screen().neverSleep);
    Click("Canvas/CameraButton");
    // The blink object starts inactive in the scene, is switched on by the press and must be off
    // again within 0.2 seconds.
    EXPECT_TRUE(Object("Canvas/Blink")->activeSelf());
    e().RunFor(0.2);
    EXPECT_FALSE(Object("Canvas/Blink")->activeSelf());
    const fs::path saved = dir / "Pictures/Quorrel Captures/Quorrel_Capture1_2024-03-05_14-05-09.png";
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(Logged("Permission result: Granted"));
    auto picture = engine::ReadPng(saved);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 48);

    Click("Canvas/ShareButton");  // its frame is captured at its end
    auto shared = engine::ReadPng(screenshots::SharedImagePath());
    ASSERT_TRUE(shared);
    // No frame may run between the share and this line: the backend keeps only its latest image,
    // which here is still the one that was shared.
    EXPECT_TRUE(SameRgb(*shared, backend->image));
    screenshots::now = [] { return std::time(nullptr); };
    // Starting again replaces the engine and its scene, after which the static Instance must be
    // null and not point at a destroyed component.
    Start();
    EXPECT_FALSE(NormalMode_Share::Instance) << "gone with its scene";
}

TEST_F(PhotoTest, AlbumNamesAreUniqueAndNeverPaths) {
    engine::Engine& e = Start();
    auto& gallery = platform::Gallery::Of(e);
    // Four pixels of four bytes each, hence 16 values.
    engine::ImageRGBA image{2, 2, std::vector<std::uint8_t>(16, 200)};
    fs::create_directories(dir / "Pictures/Album");
    // This file occupies number 2, so the three saves below must become 1, 3 and 4 without
    // overwriting it.
    std::ofstream(dir / "Pictures/Album/Shot 2.png") << "someone else's";
    std::vector<std::pair<bool, std::string>> told;
    auto note = [&](bool ok, const std::string& path) { told.push_back({ok, path}); };
    for (int i = 0; i < 3; ++i) gallery.SaveImageToGallery(image, "Album", "Shot {0}.png", note);
    // A folder or a file name that climbs out with ".." is refused, yet its callback still comes,
    // with false, so five answers are expected in the order of the calls.
    gallery.SaveImageToGallery(image, "../Elsewhere", "Shot {0}.png", note);
    gallery.SaveImageToGallery(image, "Album", "../Shot {0}.png", note);
    EXPECT_TRUE(told.empty()) << "completions come a frame later";
    e.Frame();
    e.Frame();
    ASSERT_EQ(told.size(), 5u);
    const fs::path album = dir / "Pictures/Album";
    EXPECT_EQ(told[0], std::pair(true, (album / "Shot 1.png").string()));
    EXPECT_EQ(told[1], std::pair(true, (album / "Shot 3.png").string()));
    EXPECT_EQ(told[2], std::pair(true, (album / "Shot 4.png").string()));
    EXPECT_FALSE(told[3].first);
    EXPECT_FALSE(told[4].first);
    EXPECT_FALSE(fs::exists(dir / "Elsewhere"));
    EXPECT_EQ(*engine::ReadFile(album / "Shot 2.png"), "someone else's");
    // The two refused saves came after Shot 4, and they leave the last saved path alone.
    EXPECT_EQ(gallery.lastSaved(), (album / "Shot 4.png").string());
}

TEST_F(PhotoTest, APickedImageIsShownInFrontOfTheCameraAtItsAspect) {
    OpenOn("PhotoBooth");
    engine::ImageRGBA picture{400, 300, std::vector<std::uint8_t>(400 * 300 * 4, 90)};
    ASSERT_TRUE(engine::WritePng(dir / "picked.png", picture));
    // At 9000 pixels wide this is a valid PNG that the pick must still refuse to load.
    engine::ImageRGBA huge{9000, 1, std::vector<std::uint8_t>(9000 * 4, 1)};
    ASSERT_TRUE(engine::WritePng(dir / "huge.png", huge));
    auto& gallery = platform::Gallery::Of(e());

    Click("Canvas/Interface/PickImage");
    ASSERT_TRUE(gallery.IsPickWaiting());
    gallery.AnswerPick((dir / "picked.png").string());
    // The scene has no path known to the test for the quad, so it is looked up by name among all
    // objects.
    engine::SceneObject* quad = nullptr;
    e().ForEachObject([&](engine::SceneObject& o) {
        if (o.name() == "Picked image") quad = &o;
    });
    ASSERT_TRUE(quad);
    // The width stays 1 and the height follows the aspect: 300 / 400 = 0.75.
    EXPECT_FLOAT_EQ(quad->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(quad->transform().localScale.y, 0.75f);
    EXPECT_NEAR(quad->transform().position().z, 2.5f, 1e-4);
    // The reference turns empty when the object is destroyed, whereas the raw pointer would dangle
    // after the wait.
    engine::Ref<engine::SceneObject> held(quad);
    e().RunFor(5.2);
    EXPECT_FALSE(held) << "gone after 5 seconds";

    for (const char* answer : {"huge.png", "missing.png"}) {
        // Log checks start from here, so each answer has to produce its own message. The second
        // file was never written.
        logFrom = engine::Log::NextSequence();
        Click("Canvas/Interface/PickImage");
        gallery.AnswerPick((dir / answer).string());
        EXPECT_TRUE(Logged("Couldn't load texture from " + (dir / answer).string())) << answer;
    }
    Click("Canvas/Interface/PickImage");
    // An empty answer stands for a cancelled pick, which is logged with no path after the colon.
    gallery.AnswerPick(std::nullopt);
    EXPECT_TRUE(Logged("Image path: "));
}

TEST_F(PhotoTest, MediaTypesComeFromTheContentThenTheExtension) {
    std::ofstream(dir / "photo.dat") << "\x89PNG\r\n\x1a\n....";
    // The length is given because the text begins with zero bytes, at which a plain C string would
    // end. The literal is split because the f of ftyp would otherwise be read as another hex digit
    // of the escape.
    std::ofstream(dir / "clip.bin") << std::string(
        "\0\0\0\x18"
        "ftypmp42",
        12);
    // Readable content outweighs the extension, so text named .png is no image. The empty file
    // below offers no content to judge, and there the extension decides.
    std::ofstream(dir / "notes.png") << "just some text here";
    std::ofstream(dir / "empty.mp4");
    const struct {
        const char* file;
        platform::MediaType type;
    } cases[] = {{"photo.dat", platform::MediaType::Image},
                 {"clip.bin", platform::MediaType::Video},
                 {"notes.png", platform::MediaType::Other},
                 {"empty.mp4", platform::MediaType::Video}};
    for (auto c : cases)
        EXPECT_EQ(platform::Gallery::GetMediaTypeOfFile((dir / c.file).string()), c.type) << c.file;
}

}  // namespace
}  // namespace rectest

namespace rectest {
namespace {

TEST_F(PhotoTest, ADesktopChooserAnswersThePickWithoutHoldingUpTheFrames) {
    const fs::path chooser = dir / "chooser";
    // The script writes its arguments one per line to a file, waits 0.2 seconds and then prints
    // the chosen path. The stream is a temporary, closed at the end of the statement, so the
    // script is complete before it is run.
    std::ofstream(chooser) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string()
                           << "'\nsleep 0.2\necho '" << (dir / "clip.mp4").string() << "'\n";
    // The owner needs execute permission, or the script could not be started as a program.
    fs::permissions(chooser, fs::perms::owner_all);
    std::ofstream(dir / "clip.mp4") << std::string(
        "\0\0\0\x18"
        "ftypmp42",
        12);
    engine::Settings::Instance().Set("gallery.chooser", chooser.string());
    OpenOn("PhotoBooth");
    Click("Canvas/Interface/PickMedia");
    // The script is still sleeping, so the press must have returned without waiting for its
    // answer.
    EXPECT_TRUE(platform::Gallery::Of(e()).IsPickWaiting());
    ASSERT_TRUE(PumpUntil([&] { return Logged("Picked video"); }, 10));
    EXPECT_TRUE(Logged("Media path: " + (dir / "clip.mp4").string()));
    EXPECT_EQ(*engine::ReadFile(dir / "args"), "--file-selection\n--title=Select an image or video\n");
}

}  // namespace
}  // namespace rectest
