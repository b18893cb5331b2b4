// The front end as a user drives it: the quorrel binary run on scripts against one data folder across
// three starts, and the script runner's reporting of failures and bad settings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/config/Settings.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/Runner.h"
#include "tools/quorrel/Session.h"
#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;
using namespace quorrel;

namespace {

using frontendtest::Result;
using frontendtest::RunQuorrel;

// Drives the front end in two ways: most tests run the binary on a script and read its status and
// output, while the last one opens a Session in this process and gives commands to a Player.
// Separate starts share state only through the data folder, which is how one run can see what an
// earlier one stored. An in-process session also leaves settings and path overrides behind, so the
// fixture clears these around a test. Status 1 stands for a script that failed, 2 for a start that
// was refused.
class Frontend : public ::testing::Test {
protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-frontend");
        engine::Settings::Reset();
    }
    void TearDown() override {
        // The overrides can still point into `dir` after an in-process session, so they are
        // dropped before the folder is deleted.
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        fs::remove_all(dir);
    }
    std::string Fixture(const std::string& name) { return std::string(QUORREL_FIXTURES_DIR) + "/play/" + name; }
    fs::path dir;
};

TEST_F(Frontend, ThreeStartsWithOneDataFolder) {
    std::string data = (dir / "data").string();
    EXPECT_FALSE(fs::exists(dir / "data" / engine::PrefStore::kFileName)) << "nothing is stored before the first start";

    // The order of the three runs matters: each finds the data folder as the one before left it.
    // The status checks do not stop the test, so a failure in the first run can bring on failures
    // in the later ones.
    Result first = RunQuorrel("play --script " + Fixture("first-start.play") + " --data " + data);
    EXPECT_EQ(first.status, 0) << first.output;
    Result second = RunQuorrel("play --script " + Fixture("second-start.play") + " --data " + data);
    EXPECT_EQ(second.status, 0) << second.output;
    Result third = RunQuorrel("play --script " + Fixture("third-start.play") + " --data " + data);
    EXPECT_EQ(third.status, 0) << third.output;
    EXPECT_EQ(third.output.find("Let's go!"), std::string::npos) << "the popup stays hidden once finished";
    EXPECT_NE(third.output.find("░"), std::string::npos) << "the loading screen's bar is drawn";
}

// The menus lead to every extra the app has: a script walks them in the binary users run.
TEST_F(Frontend, TheExtrasAreReachedFromTheMenus) {
    Result r = RunQuorrel("play --script " + Fixture("extras.play") + " --data " + (dir / "data").string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("apps/details?id=com.example.quorrel.stories&hl=en"), std::string::npos)
        << "the maker's other app is not installed: its store page opens";
}

TEST_F(Frontend, AFailingCommandStopsTheScriptAndNamesItsLine) {
    Result r = RunQuorrel("play --script " + Fixture("failing.play") + " --data " + (dir / "data").string());
    EXPECT_EQ(r.status, 1);
    // A failure reads as file, line, command and reason, so the 3 is the line of the command in
    // failing.play.
    EXPECT_NE(r.output.find("failing.play:3: tap \"No Such Button\": no active button matches 'No Such Button'"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("> tap Start"), std::string::npos) << "nothing after the failure runs";
}

TEST_F(Frontend, BrokenOrMissingSettingsFileStopsTheStartWithOneClearError) {
    // The stray word stands on the third line, after the brace and the store.url entry, hence
    // "broken.json:3:" below. A file that is absent has no line to name, so there only its name is
    // expected.
    std::ofstream(dir / "broken.json") << "{\n  \"store.url\": \"http://127.0.0.1:1/\",\n  oops\n}\n";
    struct Case {
        std::string file, expected;
    };
    for (const Case& c : {Case{(dir / "broken.json").string(), "broken.json:3:"}, Case{(dir / "absent.json").string(), "absent.json"}}) {
        Result r = RunQuorrel("play --script " + Fixture("first-start.play") + " --data " + (dir / "data").string() + " --settings " + c.file);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Welcome"), std::string::npos) << "the app does not start";
    }
}

TEST_F(Frontend, ControlsAreFoundByHandleNamePathAndText) {
    SessionOptions options;
    options.dataFolder = (dir / "data").string();
    std::string error;
    auto session = Session::Open(options, error);
    ASSERT_TRUE(session) << error;
    Player p(*session);
    p.RunFrames(1);
    std::string screen = p.RenderScreen();
    ASSERT_NE(screen.find("] Next"), std::string::npos) << screen;
    // The handle shown on the screen works like the text does.
    auto at = screen.rfind("[b", screen.find("] Next"));
    std::string handle = screen.substr(at + 1, screen.find(']', at) - at - 1);
    // Run returns an empty string on success and the reason on failure. The taps form one
    // sequence: the first two turn the pages, by handle and then by text, and the last page they
    // reach has the button disabled for the next two.
    EXPECT_EQ(p.Run("tap " + handle), "");
    EXPECT_EQ(p.Run("tap next"), "") << "text matches ignoring case";
    EXPECT_NE(p.Run("tap Next"), "") << "the last page disables the next button";
    EXPECT_NE(p.Run("tap Next").find("not interactable"), std::string::npos);
    EXPECT_EQ(p.Run("expect pref basic NoSuchKey (absent)"), "");
    EXPECT_NE(p.Run("frobnicate"), "");
    // The call sets the preference that the next line reads, so these two must stay in this order.
    EXPECT_EQ(p.Run("call FirstRun DoneFirstRun"), "");
    EXPECT_EQ(p.Run("expect pref basic FirstRun 1"), "");
    EXPECT_NE(p.Run("call NoSuchType Op").find("no active component"), std::string::npos);
}

}  // namespace
