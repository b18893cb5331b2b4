// The learning scenes as a child meets them on their cards: the quorrel binary run on the scripts in
// tests/fixtures/play/scenes in the AR scene, on a device that holds the store's "tandrel" pair, with
// the content packs served by the embedded store on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;

namespace {

// Plays the learning scenes from outside: a test hands one script to the binary in the AR scene
// and passes when the run ends with status 0. What a scene must show or do is written in the
// scripts, so the tests here hold no expectations of their own beyond that status. SetUp takes a
// folder and prepares the device data in it, Play runs the binary on that data, and TearDown
// deletes it all. No session is opened in this process, so there are no settings or path overrides
// to reset.
class ScenesPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-scenes-play");
        // Has to come before Play, since the binary reads the device's content from this same data
        // folder.
        frontendtest::PrepareDinosaurDevice(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The scene's name holds spaces, so it goes in escaped double quotes; without them "ARScene -
    // Quorrel" would fall apart into three arguments. The folder and script paths are added
    // unquoted and must therefore hold no spaces.
    frontendtest::Result Play(const std::string& script) {
        return frontendtest::RunQuorrel("play --scene \"ARScene - Quorrel\" --data " +
                                        (dir / "data").string() + " --script " + QUORREL_FIXTURES_DIR +
                                        "/play/scenes/" + script);
    }

    fs::path dir;
};

TEST_F(ScenesPlay, TheRobotCardRecordsRunsAndJudgesItsPrograms) {
    auto r = Play("robot.play");
    // A failing command ends the script with status 1, and the output then names the script's line
    // and the reason. Start from that message, here and in the tests below, which differ only in
    // the script they play.
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheHeartCardPlaysItsStages) {
    auto r = Play("heart.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheTransformationGridCardShowsItsTwentySevenPoints) {
    auto r = Play("transformation-grid.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheCubeIsCutThreeWaysAndShownInItsSixViews) {
    auto r = Play("cross-sections.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheBlockPathJudgesItsRecordedMoves) {
    auto r = Play("block-path.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TappingAPlanetShowsItsInformation) {
    auto r = Play("planets.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheActionButtonsFollowTheSeriesOnScreen) {
    auto r = Play("action-panel.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, APlanetMadeByNameShowsItsFactsInTabs) {
    auto r = Play("space-info.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheSeasonsCardSwapsTreesPicturesAndSnowAndMutesTheCardWhileItNarrates) {
    auto r = Play("seasons.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheDinosaurAndTheElephantSwapAndTheOptionsPanelSlides) {
    auto r = Play("dino-swap.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheRocketStartsItsLaunchOverWhenShownAgain) {
    auto r = Play("rocket.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheBodySystemsAreSteppedThroughAndPlayTheirStages) {
    auto r = Play("body-systems.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheSolarSystemNamesThePlanetInTheMiddleAndSwapsItsSkies) {
    auto r = Play("galaxy.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheCubeBurstsOnTheFloorIntoItsPieces) {
    auto r = Play("exploder.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheGroundsLayersOpenAndCloseInTheirExplodedView) {
    auto r = Play("exploded-view.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheElementCubeOpensItsAtomAndPinchesIt) {
    auto r = Play("periodic-cube.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheTrafficLightShowsTheZoneTheCarDrivesThrough) {
    auto r = Play("traffic-light.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheSnowyOwlFollowsTheKeys) {
    auto r = Play("snowy-owl.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheChameleonFadesAndItsLeafTurnsOver) {
    auto r = Play("chameleon.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ScenesPlay, TheBeetlesButtonsRimOneGroupOfPartsAtATime) {
    auto r = Play("beetle.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

// Like the tests above, this is a single start on data that SetUp has just prepared, so it leans
// on no other test's run and can be played alone.
TEST_F(ScenesPlay, ADinosaurOnItsCardFillsTheSeriesInformationPanel) {
    auto r = Play("triceratops.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
