// The front end's AR commands on the shipped AR scene: cards shown and lost on the scripted tracker,
// pinching and turning their content, pause and resume, the AR forms of `expect`, and the screen's card
// lines. The scene runs in-process, with the store's "tandrel" pair already on the device and the demo
// store serving the content packs on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "platform/content/ContentSystem.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "tests/tools/FrontendSupport.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/Session.h"

namespace fs = std::filesystem;
using namespace quorrel;

namespace {

class FrontendAr : public ::testing::Test {
  protected:
    void SetUp() override { Open({}); }
    // `dataOption` is what the user typed after --data; the device is prepared in `dir` / "data".
    void Open(const fs::path& dataOption) {
        if (dir.empty()) dir = frontendtest::TestFolder("quorrel-frontend-ar");
        const fs::path data = dir / "data";
        frontendtest::PrepareDinosaurDevice(data);
        engine::Settings::Reset();
        SessionOptions options;
        options.dataFolder = dataOption.empty() ? data.string() : dataOption.string();
        options.startScene = "ARScene - Quorrel";
        std::string error;
        session = Session::Open(options, error);
        ASSERT_TRUE(session) << error;
        player = std::make_unique<Player>(*session);
    }
    void TearDown() override {
        if (!startFolder.empty()) fs::current_path(startFolder);
        player.reset();
        session.reset();
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        fs::remove_all(dir);
    }

    std::string Run(const std::string& line) { return player->Run(line); }
    std::string Screen() { return player->RenderScreen(); }
    engine::SceneObject* Object(const std::string& path) { return session->engine().Find(path); }

    fs::path dir;
    fs::path startFolder;  // set when a test changes the working folder
    std::unique_ptr<Session> session;
    std::unique_ptr<Player> player;
};

constexpr const char* kTrex = "1:DynamicImageTarget-Tyrannosaurus";

// `--data runs/a` given from a working folder: the cards still come from the pair in that folder.
class FrontendArRelativeData : public FrontendAr {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-frontend-ar");
        startFolder = fs::current_path();
        fs::current_path(dir);
        Open("data");
    }
};

TEST_F(FrontendArRelativeData, ARelativeDataFolderStillLoadsTheDownloadedCards) {
    EXPECT_EQ(session->dataFolder(), (dir / "data").string());
    fs::current_path(startFolder);  // later changes of the working folder do not matter
    ASSERT_EQ(Run("expect text \"Tyrannosaurus: no pose\""), "") << Screen();
    ASSERT_EQ(Run("frames 2"), "");
    ASSERT_EQ(Run("card show Tyrannosaurus"), "");
    EXPECT_EQ(Run(std::string("expect active \"") + kTrex + "/GestureHolder/Tyrannosaurus\""), "")
        << Screen();
}

TEST_F(FrontendAr, CardsArePlacedPinchedTurnedHeldAndReset) {
    // The AR forms of expect work before any other AR command has run.
    ASSERT_EQ(Run("expect active Canvas/BackButton"), "");
    ASSERT_EQ(Run("expect text \"Tyrannosaurus: no pose\""), "") << Screen();
    EXPECT_NE(Screen().find("Hydrogen: no pose"), std::string::npos);
    // The cards' handlers hear their first report (out of view) before the camera sees a card; a card in
    // view at its first report would only pause its sound at its first loss.
    ASSERT_EQ(Run("frames 2"), "");

    ASSERT_EQ(Run("card show Tyrannosaurus"), "");
    EXPECT_EQ(Run("expect active Canvas/LoaderIcon"), "") << "the indicator turns while the content loads";
    EXPECT_NE(Screen().find("card-loading indicator"), std::string::npos);
    ASSERT_EQ(Run(std::string("expect active \"") + kTrex + "/GestureHolder/Tyrannosaurus\""), "")
        << Screen();
    EXPECT_EQ(Run("expect inactive Canvas/LoaderIcon"), "");
    EXPECT_NE(Screen().find("Tyrannosaurus: tracked · Tyrannosaurus (size ×1.0)"), std::string::npos)
        << Screen();

    // The holder's scale stays between 1 and 2 however far the fingers go.
    EXPECT_EQ(Run("pinch 3"), "");
    EXPECT_EQ(Run("expect text \"Tyrannosaurus (size ×2.0)\""), "") << Screen();
    EXPECT_EQ(Run("pinch 0.1"), "");
    EXPECT_EQ(Run("expect text \"Tyrannosaurus (size ×1.0)\""), "") << Screen();
    auto* holder = Object(std::string(kTrex) + "/GestureHolder");
    ASSERT_NE(holder, nullptr);
    const engine::Quat before = holder->transform().localRotation;
    EXPECT_EQ(Run("drag 120 0"), "");
    EXPECT_NE(holder->transform().localRotation, before) << "a drag turns the content";

    // Lost, the persistent card's content goes to the camera's holder on the held layer.
    ASSERT_EQ(Run("card lose Tyrannosaurus"), "");
    EXPECT_EQ(Run("expect layer ARCamera/ObjectTarget/GestureHolder/Tyrannosaurus 11"), "") << Screen();
    EXPECT_EQ(Run("expect active Canvas/ResetButton"), "");
    EXPECT_NE(Screen().find("held in front of the camera: Tyrannosaurus (layer 11)"), std::string::npos)
        << Screen();
    EXPECT_NE(Screen().find("Tyrannosaurus: no pose · its content is held"), std::string::npos);
    ASSERT_EQ(Run("tap Reset"), "");
    EXPECT_EQ(Run(std::string("expect layer \"") + kTrex + "/GestureHolder\" 0"), "");
    EXPECT_EQ(Run("expect inactive Canvas/ResetButton"), "");

    // Pose and status of another card.
    EXPECT_EQ(Run("card pose Sun 0.1 0.2 0.5"), "");
    EXPECT_EQ(Run("card status Sun extended-tracked"), "");
    EXPECT_EQ(Run("expect text \"Sun: extended-tracked\""), "") << Screen();
}

// The AR scene loads the series' own content object from its pack: the intro video plays by address.
TEST_F(FrontendAr, TheSeriesContentObjectLoadsAndPlaysItsIntro) {
    ASSERT_EQ(Run("expect active SeriesContent/IntroButton"), "") << Screen();
    EXPECT_EQ(Run("expect inactive Canvas/LoadingAsset"), "");
    auto* button = Object("SeriesContent/IntroButton")->GetComponent<engine::Button>();
    ASSERT_TRUE(button && button->Click());
    auto& content = platform::ContentSystem::Of(session->engine());
    ASSERT_TRUE(session->engine().RunUntil([&] { return content.IsLoaded("qw_dinosaurs/Intro"); }, 5));
    session->engine().RunFor(5);
    EXPECT_FALSE(content.IsLoaded("qw_dinosaurs/Intro")) << "released once it has played";
}

TEST_F(FrontendAr, BadCommandsSayWhatIsWrong) {
    ASSERT_EQ(Run("expect text \"Sun: no pose\""), "");
    player->expectTimeout = 0.1;
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : {
             Case{"card show Nessie", "no card 'Nessie' (the cards are Tyrannosaurus, Sun, Hydrogen, RobotGrid, Heart, TransformGrid, CubeSections, BlockPath, Planets, ActionPanel, SpaceInfo, Beetle, Triceratops)"},
             Case{"card show", "usage: card show"},
             Case{"card fly Sun", "usage: card show"},
             Case{"card status Sun", "usage: card show"},
             Case{"card status Sun 7", "'7' is not a status"},
             Case{"card pose Sun 1 2", "usage: card show"},
             Case{"pinch 0", "usage: pinch <factor>"},
             Case{"pinch wide", "usage: pinch <factor>"},
             Case{"drag 10", "usage: drag <dx> <dy>"},
             Case{"expect active NoSuchObject", "no object 'NoSuchObject'"},
             Case{"expect inactive Canvas", "'Canvas' is active"},
             Case{"expect active Canvas/ResetButton", "'Canvas/ResetButton' is inactive"},
             Case{"expect layer Canvas 3", "'Canvas' is on layer 0, not 3"},
             Case{"expect layer Canvas three", "usage: expect layer"},
             Case{"expect scene HomeScene", "the scene is 'ARScene - Quorrel', not 'HomeScene'"},
         }) {
        SCOPED_TRACE(c.line);
        std::string error = Run(c.line);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(Run("expect scene ARScene - Quorrel"), "") << "the other forms of expect still work";
}

TEST_F(FrontendAr, PauseStopsTheCameraAndResumeRestoresContinuousFocus) {
    ASSERT_EQ(Run("expect text \"AR camera on · continuous auto-focus\""), "") << Screen();
    auto& ar = platform::TrackingController::Of(session->engine());
    auto* camera = session->engine().FindObjectOfType<platform::TrackingCamera>(true);
    ASSERT_NE(camera, nullptr);

    ASSERT_EQ(Run("pause"), "");
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(Run("expect text \"AR camera off\""), "") << Screen();
    ar.SetFocusMode(platform::FocusMode::Normal);  // what the device may do while the app is away

    ASSERT_EQ(Run("resume"), "");
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(ar.focusMode(), platform::FocusMode::ContinuousAuto);
    EXPECT_EQ(Run("expect text \"AR camera on · continuous auto-focus\""), "") << Screen();
}

}  // namespace
