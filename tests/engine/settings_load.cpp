/*
 * Checks how settings get their values: built-in defaults, addresses derived from the store
 * address, a JSON file with comments, and values set in code. Settings is a single shared
 * instance, so the fixture resets it around each test and keeps the test files in a fresh
 * temporary folder. Most tests write a file, pass its path to Load, and then compare the returned
 * error text, the log and the getters. Together they require that a faulty file changes nothing,
 * while an unknown key only causes a warning.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "tests/support/TestSupport.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Restores an environment variable when the test ends.
using testsupport::EnvVar;

class SettingsTest : public ::testing::Test {
  protected:
    // Starts from defaults even if an earlier test changed the shared instance. mkdtemp overwrites
    // the six X's in the buffer it is given, so the name must be a writable string, and dir is
    // taken from it only after the call has succeeded.
    void SetUp() override {
        Settings::Reset();
        std::string name = (fs::temp_directory_path() / "quorrel-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override {
        Settings::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Creates parent folders too, so a name may contain subfolders, as the XDG test needs. The
    // returned path is the one Load puts at the front of its error messages.
    std::string Write(const std::string& text, const std::string& name = "settings.json") {
        fs::path file = dir / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file.string();
    }
    Settings& settings() { return Settings::Instance(); }

    fs::path dir;
};

// One store address feeds many keys: each derived default is that address plus a fixed tail. A
// final slash is added when the address lacks one, so the tails can be appended directly.
TEST_F(SettingsTest, DefaultsFollowTheStoreAddress) {
    EXPECT_EQ(settings().StoreUrl(), "http://127.0.0.1:8642/");
    EXPECT_EQ(settings().GetString("store.url"), "");
    EXPECT_EQ(settings().GetString("contentPacks.url"), "http://127.0.0.1:8642/packs/");
    EXPECT_EQ(settings().GetString("webService.url"), "http://127.0.0.1:8642/api/zim/zimdata.php");
    EXPECT_EQ(settings().GetString("reachability.probeUrl"), "http://127.0.0.1:8642/");
    EXPECT_EQ(settings().GetString("maker.privacyPolicyUrl"), "http://127.0.0.1:8642/maker/privacy.html");
    EXPECT_EQ(settings().GetString("appStore.detailsUrl"), "http://127.0.0.1:8642/apps/details?id=");
    EXPECT_EQ(settings().GetString("launcher.opener"), "xdg-open");
    EXPECT_EQ(settings().GetString("recording.resetCode"), "") << "no reset code is built in";
    EXPECT_EQ(settings().GetDouble("net.timeoutSeconds"), 30);
    EXPECT_EQ(settings().GetDouble("reachability.timeoutSeconds"), 5);

    // The embedded store registers where it really listens; an explicit store.url still wins.
    settings().SetEmbeddedStoreUrl("http://127.0.0.1:40111");
    EXPECT_EQ(settings().GetString("contentPacks.url"), "http://127.0.0.1:40111/packs/");
    // Set after the embedded address and still preferred, so precedence does not depend on the
    // embedded store being absent.
    ASSERT_TRUE(settings().Set("store.url", std::string("https://cdn.example.org/quorrel")));
    EXPECT_EQ(settings().StoreUrl(), "https://cdn.example.org/quorrel/");
    EXPECT_EQ(settings().GetString("maker.storeUrl"), "https://cdn.example.org/quorrel/maker/shop.html");

    // Reset must drop both the explicit address and the embedded one; if either stayed, the
    // built-in default would not come back.
    Settings::Reset();
    EXPECT_EQ(settings().StoreUrl(), "http://127.0.0.1:8642/");
}

// Adding a key to Settings::Table() fails here until it has a description and an entry in
// docs/settings.md, which is found relative to the fixtures folder.
TEST_F(SettingsTest, EveryKeyIsDescribedHereAndInTheUserDocs) {
    std::ifstream in(fs::path(QUORREL_FIXTURES_DIR) / ".." / ".." / "docs" / "settings.md");
    std::string docs{std::istreambuf_iterator<char>(in), {}};
    // Stops early when the document can't be read; otherwise each key would be reported as
    // undocumented.
    ASSERT_FALSE(docs.empty());
    for (const auto& entry : Settings::Table()) {
        EXPECT_FALSE(entry.description.empty()) << entry.key;
        // The backticks make the whole key match, so a longer key that merely contains this one
        // does not count as its documentation.
        EXPECT_NE(docs.find("`" + std::string(entry.key) + "`"), std::string::npos)
            << entry.key << " is not documented";
    }
}

TEST_F(SettingsTest, FileOverridesDefaultsAndKeepsTheRest) {
    auto file = Write(R"({
        // comments are allowed
        "store.url": "https://cdn.example.org/q",
        "maker.websiteUrl": "https://maker.example.org/",
        "net.timeoutSeconds": 12,
        "recording.resetCode": "2468"
    })");
    ASSERT_EQ(settings().Load(file, true), "");
    EXPECT_EQ(settings().loadedPath(), file);
    EXPECT_EQ(settings().GetString("contentPacks.url"), "https://cdn.example.org/q/packs/");
    EXPECT_EQ(settings().GetString("maker.websiteUrl"), "https://maker.example.org/");
    // Only the website key was overridden, so its sibling still derives from the store address,
    // now the one from the file.
    EXPECT_EQ(settings().GetString("maker.privacyPolicyUrl"), "https://cdn.example.org/q/maker/privacy.html");
    EXPECT_EQ(settings().GetDouble("net.timeoutSeconds"), 12);
    EXPECT_EQ(settings().GetDouble("reachability.timeoutSeconds"), 5);
    EXPECT_EQ(settings().GetString("recording.resetCode"), "2468");
}

// With no path given, Load uses DefaultPath(). The inner scope ends the XDG override before the
// HOME case, which needs XDG_CONFIG_HOME unset because that variable takes precedence.
TEST_F(SettingsTest, DefaultFileIsFoundThroughXdgOrHomeAndMayBeAbsent) {
    {
        EnvVar xdg("XDG_CONFIG_HOME", (dir / "xdg").string());
        EXPECT_EQ(Settings::DefaultPath(), (dir / "xdg/quorrel/settings.json").string());
        EXPECT_EQ(settings().Load("", false), "");  // absent: all defaults, silently
        EXPECT_EQ(settings().GetString("launcher.opener"), "xdg-open");
        Write(R"({"launcher.opener": "my-opener"})", "xdg/quorrel/settings.json");
        EXPECT_EQ(settings().Load("", false), "");
        EXPECT_EQ(settings().GetString("launcher.opener"), "my-opener");
    }
    EnvVar noXdg("XDG_CONFIG_HOME", std::nullopt);
    EnvVar home("HOME", dir.string());
    EXPECT_EQ(Settings::DefaultPath(), (dir / ".config/quorrel/settings.json").string());
}

// Positions are line and column, both counted from 1. For "number as text" the key stands on the
// third line after four spaces, giving 3:5, so a wrong type is reported at its key and not at its
// value. "truncated" ends just after its second newline, giving 3:1.
TEST_F(SettingsTest, BadFilesGiveOneErrorWithFileLineAndColumnAndApplyNothing) {
    struct Case {
        std::string name, text, position, says;
    };
    const Case cases[] = {
        {"syntax", "{\n  \"store.url\": \"http://a/\",\n  oops\n}", ":3:3: malformed JSON", "syntax error"},
        {"truncated", "{\n  \"store.url\": \"http://a/\",\n", ":3:1: malformed JSON",
         "unexpected end of input"},
        {"number as text", "{\"store.url\": \"http://a/\",\n\n    \"net.timeoutSeconds\": \"30\"}",
         ":3:5: ", "\"net.timeoutSeconds\" must be a number"},
        {"nested", "{\"launcher.opener\": \"o\",\n \"store.url\" : {\"x\": 1}}",
         ":2:2: ", "flat object of dotted keys"},
        {"not an object", "[1, 2]", ":1:1: ", "must be a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a value left by one case could hide or fake the result of the next.
        Settings::Reset();
        auto file = Write(c.text, c.name + ".json");
        std::uint64_t from = Log::NextSequence();
        // The file is optional here, yet it exists, so its faults still count as errors.
        std::string error = settings().Load(file, false);
        // rfind with start 0 finds a match only at the beginning, so the message has to start with
        // the path and position.
        EXPECT_EQ(error.rfind(file + c.position, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(Log::Contains(error, from));
        EXPECT_EQ(settings().StoreUrl(),
                  "http://127.0.0.1:8642/");  // the good key before the fault is not applied
    }
}

// The two cases reach the error differently: one value has the wrong type, the other is well
// formed but followed by a syntax error, where a parser might quote the text it last read. Neither
// the returned error nor the log may contain the digits.
TEST_F(SettingsTest, ErrorsNearASecretDoNotEchoIt) {
    struct Case {
        std::string text, says;
    };
    for (const Case& c :
         {Case{"{\"recording.resetCode\": 97531}", "\"recording.resetCode\" must be a string"},
          Case{"{\"recording.resetCode\": \"97531\" oops}", "malformed JSON"}}) {
        SCOPED_TRACE(c.text);
        std::uint64_t from = Log::NextSequence();
        std::string error = settings().Load(Write(c.text), true);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find("97531"), std::string::npos) << error;
        EXPECT_FALSE(Log::Contains("97531", from));
        EXPECT_EQ(settings().GetString("recording.resetCode"), "");
    }
}

// An object under an unknown key is only a warning, unlike the object under the known key
// "store.url" in the bad-file cases, which rejects the file.
TEST_F(SettingsTest, UnknownKeysWarnAndTheRestLoads) {
    auto file = Write(
        "{\n \"launcher.opener\": \"o\",\n \"store.ulr\": \"typo\",\n \"maker\": {\"websiteUrl\": \"x\"}\n}");
    std::uint64_t from = Log::NextSequence();
    EXPECT_EQ(settings().Load(file, true), "");
    EXPECT_TRUE(Log::Contains(file + ":3:2: unknown setting \"store.ulr\"", from));
    EXPECT_TRUE(Log::Contains(
        file + ":4:2: unknown setting \"maker\" is ignored; settings are one flat object", from));
    EXPECT_EQ(settings().GetString("launcher.opener"), "o");
}

TEST_F(SettingsTest, MissingRequiredFileOrAFolderIsAnError) {
    const std::string missing = (dir / "nope.json").string();
    std::string error = settings().Load(missing, true);
    EXPECT_NE(error.find(missing), std::string::npos);
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_EQ(settings().Load(missing, false), "");

    // A folder is an error even when the file is optional: something is there, but it cannot be
    // read as settings.
    error = settings().Load(dir.string(), false);
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

// A refused Set leaves the old value in place, here 30 seconds. A getter asked for the wrong type
// falls back to a neutral value instead of converting, so reading a text key as a number gives 0.
TEST_F(SettingsTest, GettersAndSetRefuseUnknownKeysAndWrongTypes) {
    std::uint64_t from = Log::NextSequence();
    EXPECT_EQ(settings().GetString("no.such.key"), "");
    EXPECT_EQ(settings().GetDouble("launcher.opener"), 0);
    EXPECT_FALSE(settings().Set("net.timeoutSeconds", std::string("10")));
    EXPECT_FALSE(settings().Set("no.such.key", true));
    EXPECT_EQ(settings().GetDouble("net.timeoutSeconds"), 30);
    EXPECT_TRUE(Log::Contains("no.such.key", from));
}

}  // namespace
}  // namespace engine
