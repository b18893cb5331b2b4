// The front end's pictures: `--render` writes one numbered PNG per printed screen, `shot` the screen
// now, `touch` taps at a screen point.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Png.h"
#include "engine/storage/PrefStore.h"
#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;
using frontendtest::Result;
using frontendtest::RunQuorrel;

namespace {

// Starts the built binary on small scripts and judges it from outside: by its exit status, the
// text it printed and the files it left. The fixture holds the test's folder, taken in SetUp and
// deleted in TearDown, and Script writes its text there under one fixed name. RunQuorrel serves
// the runs that need only arguments; Shell takes a whole command line, so that the window tests
// can drop the display variables or wrap the binary in a virtual display.
struct Pictures : ::testing::Test {
    void SetUp() override { dir = frontendtest::TestFolder("quorrel-pictures"); }
    void TearDown() override { fs::remove_all(dir); }
    // Every call overwrites the same script.play, so a script must be run before the next one is
    // written. The unnamed stream closes at the end of its statement, which puts the text on disk
    // before the path is returned.
    std::string Script(const std::string& text) {
        fs::path file = dir / "script.play";
        std::ofstream(file) << text;
        return file.string();
    }
    fs::path dir;
};

// The search goes on one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". An empty `what` would give text.size() + 1.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Pictures, EveryPrintedScreenBecomesANumberedPicture) {
    // The touch at 270 480 is the middle of the 540 x 960 screen checked below.
    std::string script =
        Script("expect text Let's go!\ntouch 270 480\nshot " + (dir / "now.png").string() + "\nquit\n");
    // A picture of an earlier run goes; other files stay.
    fs::create_directories(dir / "screens");
    // Left in place, this picture would pass the name checks below and make `written` one higher
    // than `printed`.
    std::ofstream(dir / "screens" / "0099.png") << "old";
    std::ofstream(dir / "screens" / "notes.txt") << "mine";
    Result r = RunQuorrel("play --script " + script + " --data " + (dir / "data").string() + " --render " +
                          (dir / "screens").string());
    ASSERT_EQ(r.status, 0) << r.output;
    // One "┌─" is taken as one printed screen, so drawing that corner twice in a screen would
    // break the comparison with the pictures.
    std::size_t printed = Count(r.output, "┌─");
    // Without this, a run that printed no screen and wrote no picture would pass as 0 == 0.
    ASSERT_GT(printed, 0u);
    std::size_t written = 0;
    EXPECT_TRUE(fs::exists(dir / "screens" / "notes.txt"));
    // Removed so that the loop can demand a .png of every entry left.
    fs::remove(dir / "screens" / "notes.txt");
    for (auto& entry : fs::directory_iterator(dir / "screens")) {
        EXPECT_EQ(entry.path().extension(), ".png");
        EXPECT_EQ(entry.path().stem().string().size(), 4u) << "numbered 0001, 0002, ...";
        ++written;
    }
    EXPECT_EQ(written, printed);
    auto first = engine::ReadPng(dir / "screens" / "0001.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 540);  // a portrait phone's screen
    EXPECT_EQ(first->height, 960);
    EXPECT_NE(r.output.find("The screens' pictures: " + std::to_string(printed)), std::string::npos)
        << r.output;

    // now.png lies beside the screens folder, not in it, so the shot is not counted among the
    // numbered pictures.
    auto shot = engine::ReadPng(dir / "now.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 540);
}

TEST_F(Pictures, TouchAndShotSayWhatIsWrong) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"touch 10", "usage: touch <x> <y>"},
        {"touch 5000 10", "off the"},
        {"shot", "usage: shot FILE"},
        {"shot /no/such/folder/x.png", "cannot write /no/such/folder/x.png"},
    };
    // Each line gets a run of its own, because a failing command ends the script.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Result r = RunQuorrel("play --script " + Script(std::string(c.line) + "\n") + " --data " +
                              (dir / "data").string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
}

// A shell command's status and output, for runs that need more than the binary's arguments.
Result Shell(const std::string& command) {
    Result r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    // pclose waits for the command and returns a wait status, not an exit code: exit 2 has to be
    // unpacked by WEXITSTATUS. A shell ended by a signal has no exit code and is given -1.
    int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

const std::string kQuorrel = std::string(QUORREL_BIN_DIR) + "/quorrel";

TEST_F(Pictures, TheAppWindowSaysWhyItCannotOpen) {
    Result size = RunQuorrel("app --size tall --data " + (dir / "data").string());
    EXPECT_EQ(size.status, 2);
    EXPECT_NE(size.output.find("'tall' is not a size like 540x960"), std::string::npos) << size.output;
    // Without a display SDL would draw offscreen: a window nobody sees is refused.
    Result display = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + kQuorrel + " app --frames 5 --data " +
                           (dir / "data").string());
    EXPECT_EQ(display.status, 2);
    EXPECT_NE(display.output.find("no display to open a window on"), std::string::npos) << display.output;
}

// The window on a virtual display: the app starts, runs, and closes cleanly, leaving no temporary file.
TEST_F(Pictures, TheAppRunsInAWindowAndClosesCleanly) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    fs::path data = dir / "data";
    // -a lets xvfb-run pick a free display number, and --frames 90 makes the app end by itself.
    Result r = Shell("xvfb-run -a " + kQuorrel + " app --frames 90 --size 360x640 --data " + data.string());
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string& output = r.output;
    EXPECT_TRUE(fs::exists(data / engine::PrefStore::kFileName)) << output;
    // The whole path is searched, so a file inside a temporary folder is caught as well.
    for (auto& entry : fs::recursive_directory_iterator(data))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
