// The front end on the camera: `quorrel play --camera` with a source and a calibration that cannot be
// used (the session goes on without recognition), and the shipped AR scene driven by the bundled camera
// frames: the Tyrannosaurus card found, tracked, lost and its dinosaur handed to the camera holder,
// then the report of which frames found which card.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/config/Settings.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "platform/tracking/TrackingController.h"
#include "platform/tracking/vision/VisionBackend.h"
#include "tools/quorrel/CameraCommands.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/Session.h"
#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;
using namespace quorrel;

namespace {

using frontendtest::Result;
using frontendtest::RunQuorrel;

fs::path Frames() {
    return fs::path(QUORREL_ASSETS_DIR) / "demo/frames";
}

// Bundled frames first..last, as a list source.
std::string FrameList(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03d.jpg", i);
        out += (out.empty() ? "" : ",") + (Frames() / name).string();
    }
    return out;
}

class CameraPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-camera-play");
        engine::Settings::Reset();
    }
    void TearDown() override {
        player.reset();
        session.reset();
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        fs::remove_all(dir);
    }

    // The AR scene of the dinosaurs, with the store's "tandrel" pair already on the device.
    void OpenArScene(const std::string& camera) {
        const fs::path data = dir / "data";
        frontendtest::PrepareDinosaurDevice(data);
        SessionOptions options;
        options.dataFolder = data.string();
        options.startScene = "ARScene - Quorrel";
        options.cameraSource = camera;
        std::string error;
        session = Session::Open(options, error);
        ASSERT_TRUE(session) << error;
        player = std::make_unique<Player>(*session);
    }

    platform::vision::VisionBackend* Vision() {
        return dynamic_cast<platform::vision::VisionBackend*>(
            &platform::TrackingController::Of(session->engine()).backend());
    }

    std::string Run(const std::string& line) { return player->Run(line); }

    fs::path dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<Player> player;
};

TEST_F(CameraPlay, AMissingCameraAndABadCalibrationLeaveTheSessionRunningWithoutRecognition) {
    std::ofstream(dir / "bad.yml") << "%YAML:1.0\nimage_width: 640\n";
    std::ofstream(dir / "s.play") << "expect text Welcome to Quorrel\ncard show Tyrannosaurus\n";
    Result r = RunQuorrel("play --camera " + (dir / "no-frames").string() + " --calibration " +
                          (dir / "bad.yml").string() + " --script " + (dir / "s.play").string() + " --data " +
                          (dir / "data").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("calibration file " + (dir / "bad.yml").string() +
                            " has no camera_matrix; the camera uses a field of view of 60 degrees instead"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("camera source: no such folder or file " + (dir / "no-frames").string() +
                            "; the session goes on without recognition"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("> expect text Welcome to Quorrel"), std::string::npos) << "the app runs";
    EXPECT_NE(
        r.output.find("s.play:2: card show Tyrannosaurus: the tracker does not run on the scripted backend"),
        std::string::npos)
        << r.output;
}

TEST_F(CameraPlay, TheBundledFramesDriveTheArSceneAsTheScriptedTrackerDoes) {
    OpenArScene("demo/frames/frame_000.jpg");
    ASSERT_NE(Vision(), nullptr) << "--camera puts the tracker on the camera";
    EXPECT_TRUE(Vision()->hasSource()) << "relative sources are found in the assets folder";
    EXPECT_EQ(ResolveCameraSource("demo/frames"), Frames().string());
    // As in the demo, the cards first hear from the scripted tracker that they are not in view (a card
    // whose first report is "found" keeps its content at its first loss).
    ASSERT_EQ(Run("camera off"), "");
    ASSERT_EQ(Run("expect text \"Tyrannosaurus: no pose\""), "") << player->RenderScreen();
    ASSERT_EQ(Run("frames 2"), "");

    // From here on, only the frames say what is seen: the card is in view and the camera lingers ...
    ASSERT_EQ(Run("camera " + FrameList(40, 75)), "");
    EXPECT_EQ(Run("camera frames 5"), "");
    EXPECT_EQ(Run("expect text \"Tyrannosaurus: tracked\""), "") << player->RenderScreen();
    EXPECT_EQ(Run("expect active \"1:DynamicImageTarget-Tyrannosaurus/GestureHolder/Tyrannosaurus\""), "");
    // ... then pans away (frames 61 to 66 of the sequence): the dinosaur is held in front of the camera,
    // with the reset button.
    EXPECT_EQ(Run("expect text \"held in front of the camera: Tyrannosaurus (layer 11)\""), "")
        << player->RenderScreen();
    EXPECT_GE(Vision()->lastFrameIndex(), 60 - 40) << "not before the card begins to leave";
    EXPECT_EQ(Run("expect active Canvas/ResetButton"), "");
    EXPECT_EQ(Run("camera end"), "");
    EXPECT_TRUE(Vision()->finished());

    const auto& spans = Vision()->spans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].names, std::vector<std::string>{"Tyrannosaurus"});
    EXPECT_EQ(spans[0].first, 0);
    EXPECT_GE(spans[0].last, 61 - 40);
    EXPECT_LE(spans[0].last, 66 - 40);
    EXPECT_TRUE(spans[1].names.empty());
    EXPECT_EQ(spans[1].last, 35);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run("camera report"), "");
    std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        report.find(fmt::format(
            "cards found in 36 camera frames:\n  frames 0-{}: Tyrannosaurus\n  frames {}-35: (no card)\n",
            spans[0].last, spans[1].first)),
        std::string::npos)
        << report;

    EXPECT_NE(Run("camera frames 0").find("not a number of frames"), std::string::npos);
    EXPECT_NE(Run("camera " + (dir / "nothing-here").string()).find("cannot be opened"), std::string::npos);
    EXPECT_EQ(Run("camera off"), "");
    EXPECT_NE(Run("camera report").find("does not run on the camera"), std::string::npos);
    EXPECT_NE(Run("camera end").find("does not run on the camera"), std::string::npos);
    EXPECT_EQ(Run("card show Tyrannosaurus"), "") << "back on the scripted tracker";
}

}  // namespace
