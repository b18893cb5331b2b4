/*
 * Checks which addresses and package names the launcher accepts, and what it hands on when it
 * accepts one. A test watches the result in one of two ways: the launcher's hooks catch the
 * request inside the process, or a shell script named in the settings stands in for the opener or
 * runner and records its arguments. In the second case the work happens in a child process, so the
 * test polls and reaps children until the recording appears. Settings are shared by the whole
 * process, so the fixture resets them around each test and points the application folders at a
 * temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "platform/launcher/Launcher.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platform {
namespace {
using namespace platform::testing;

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::Reset();
        fs::create_directories(dir.path / "share/applications");
        fs::create_directories(dir.path / "home");
    }
    void TearDown() override { engine::Settings::Reset(); }

    // A stand-in opener: writes its arguments (after argv[0]), NUL-separated, to `out`.
    std::string RecorderScript(const std::string& name, const fs::path& out) {
        // The arguments go to a .tmp file that is renamed after the loop succeeds, so once `out`
        // exists it is complete, which WaitForArguments depends on. The path sits in single quotes
        // in the script and so must not contain one.
        fs::path script = dir.path / name;
        std::ofstream(script)
            << "#!/bin/sh\n"
            << "out='" << out.string() << "'\n"
            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        ::chmod(script.c_str(), 0755);
        return script.string();
    }

    // If the script never delivers, the poll records a failure and the result is an empty list,
    // because there is no file to read.
    std::vector<std::string> WaitForArguments(const fs::path& out) {
        EXPECT_TRUE(PollUntil([&] { launcher.ReapChildren(); }, [&] { return fs::exists(out); })) << out;
        std::ifstream in(out, std::ios::binary);
        std::string data{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> args;
        // Each argument ends with a NUL, so the bytes a, NUL, b, NUL give {"a", "b"}. Spaces,
        // quotes and newlines inside an argument survive, and an empty argument is kept.
        for (std::size_t start = 0, end; (end = data.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(data.substr(start, end - start));
        return args;
    }

    // Must stay first: the two variables below take their values from its path, and members are
    // destroyed in reverse order, so the folder outlives them.
    TempDir dir;
    // Built before the two variables are set, so the tests need it to look at them when an app is
    // opened and not in its constructor.
    Launcher launcher;
    EnvVar dataDirs{"XDG_DATA_DIRS", (dir.path / "share").string()};
    EnvVar dataHome{"XDG_DATA_HOME", (dir.path / "home").string()};
};

TEST_F(LauncherTest, OnlyHttpAndHttpsAddressesAreOpened) {
    const fs::path out = dir.path / "argv";
    engine::Settings::Instance().Set("launcher.opener", RecorderScript("opener", out));
    // Besides foreign schemes, the list holds near misses: a missing colon, a scheme with no host,
    // an empty host before a path, and a good address followed by a newline.
    for (std::string url : {"javascript:alert(1)", "file:///etc/passwd", "ftp://files.example.org/", "",
                            "http//x", "https://", "http:///etc/passwd", "mailto:someone@example.org",
                            "data:text/html,hi", "http://example.org/\nsecond-line"}) {
        SCOPED_TRACE(url);
        std::uint64_t from = engine::Log::NextSequence();
        EXPECT_FALSE(launcher.OpenUrl(url));
        EXPECT_TRUE(engine::Log::Contains("refused to open", from));
    }
    // A missing file alone would prove little, since a started script might not have written yet.
    // Having no child as well shows that nothing was started.
    EXPECT_EQ(launcher.runningChildren(), 0u);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(LauncherTest, TheAddressIsOneArgumentWhateverItHolds) {
    const std::string url = "https://example.org/a b?q='x'&r=\"y\";rm -rf ~;$(id)`id`|cat>z";
    std::vector<std::string> opened;
    launcher.on_open = [&](const std::string& u) { opened.push_back(u); };
    EXPECT_TRUE(launcher.OpenUrl(url));
    // The scheme is matched without regard to case, and the address is passed on as written, not
    // lowercased.
    EXPECT_TRUE(launcher.OpenUrl("HTTP://Example.org/"));
    EXPECT_EQ(opened, (std::vector<std::string>{url, "HTTP://Example.org/"}));

    // While on_open is set it takes the place of the opener, so it has to be cleared before the
    // script can run.
    launcher.on_open = nullptr;
    const fs::path out = dir.path / "argv";
    engine::Settings::Instance().Set("launcher.opener", RecorderScript("opener", out));
    ASSERT_TRUE(launcher.OpenUrl(url));
    EXPECT_EQ(WaitForArguments(out), std::vector<std::string>{url});
    EXPECT_FALSE(fs::exists(dir.path / "z"));
    // The recording appears before the script has exited, so the child count needs its own wait,
    // and it falls only as children are reaped.
    EXPECT_TRUE(PollUntil([&] { launcher.ReapChildren(); }, [&] { return launcher.runningChildren() == 0; }));
}

TEST_F(LauncherTest, AnOpenerThatCannotStartIsAnError) {
    engine::Settings::Instance().Set("launcher.opener", (dir.path / "no-such-opener").string());
    std::uint64_t from = engine::Log::NextSequence();
    EXPECT_FALSE(launcher.OpenUrl("https://example.org/"));
    EXPECT_TRUE(engine::Log::Contains("could not start", from));
}

TEST_F(LauncherTest, OpenAppRefusesWhatIsNotAPackageName) {
    int opened = 0;
    launcher.on_open = [&](const std::string&) { ++opened; };
    launcher.on_launch_app = [&](const std::string&) { ++opened; };
    // A name needs at least two parts joined by dots, none empty, each starting with a letter and
    // made of letters, digits or underscores. Among the refused, "com.example/../x" would lead out
    // of the applications folder once used as a file name, and "-rf.x" could be read as an option
    // by the runner.
    for (std::string name :
         {"", "nodots", "1com.example", "com..example", "com.example.", ".com.example", "com.example;rm",
          "../../etc.passwd", "com.example app", "-rf.x", "com.exa-mple", "com.example/../x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(launcher.OpenApp(name));
    }
    // One counter serves both hooks, so a refused name leads neither to an app nor to the store
    // page.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Launcher::IsPackageName("com.example.game_2"));
    EXPECT_TRUE(Launcher::IsPackageName("a.b"));
}

TEST_F(LauncherTest, OpenAppOpensTheStorePageWhenTheAppIsNotInstalled) {
    std::vector<std::string> opened;
    launcher.on_open = [&](const std::string& u) { opened.push_back(u); };
    EXPECT_TRUE(launcher.OpenApp("com.example.game"));
    // The address is the setting, the package name and "&hl=en" joined as they are, so the setting
    // has to end where the name belongs. It is read at each call, not once.
    engine::Settings::Instance().Set("appStore.detailsUrl",
                                     std::string("https://apps.example.org/details?id="));
    EXPECT_TRUE(launcher.OpenApp("com.example.other"));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://127.0.0.1:8642/apps/details?id=com.example.game&hl=en",
                                        "https://apps.example.org/details?id=com.example.other&hl=en"}));
}

TEST_F(LauncherTest, OpenAppStartsAnInstalledAppWithTheRunner) {
    std::ofstream(dir.path / "share/applications/com.example.game.desktop") << "[Desktop Entry]\nName=Game\n";
    std::vector<std::string> launched, opened;
    launcher.on_open = [&](const std::string& u) { opened.push_back(u); };

    const fs::path out = dir.path / "runner-argv";
    engine::Settings::Instance().Set("launcher.appRunner", RecorderScript("runner", out));
    ASSERT_TRUE(launcher.OpenApp("com.example.game"));
    // The runner gets the bare package name as its sole argument, not the path of the desktop
    // entry.
    EXPECT_EQ(WaitForArguments(out), std::vector<std::string>{"com.example.game"});

    // Found under the user's own data folder too; the hook replaces the runner.
    std::ofstream(dir.path / "home/com.example.mine.desktop");
    fs::create_directories(dir.path / "home/applications");
    std::ofstream(dir.path / "home/applications/com.example.mine.desktop") << "[Desktop Entry]\n";
    launcher.on_launch_app = [&](const std::string& p) { launched.push_back(p); };
    EXPECT_TRUE(launcher.OpenApp("com.example.mine"));
    EXPECT_EQ(launched, std::vector<std::string>{"com.example.mine"});

    // A runner that cannot start falls back to the store page.
    launcher.on_launch_app = nullptr;
    engine::Settings::Instance().Set("launcher.appRunner", (dir.path / "no-such-runner").string());
    EXPECT_TRUE(launcher.OpenApp("com.example.game"));
    // Exactly one page was opened in the whole test, so the two successful launches above did not
    // open the store as well.
    EXPECT_EQ(opened,
              std::vector<std::string>{"http://127.0.0.1:8642/apps/details?id=com.example.game&hl=en"});
}

}  // namespace
}  // namespace platform
