/*
 * Checks where the program looks for its data, cache, assets and resources, and how resource names
 * are resolved to files. Paths combines values set in code, environment variables and built-in
 * defaults, all shared by the whole process, so PathsTest remembers each variable it changes and
 * clears the overrides afterwards. ResourcesTest builds on that fixture, points the assets path at
 * a temporary folder and looks names up through Resources::Find.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Resources.h"
#include "tests/support/TestSupport.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

using testsupport::TempDir;

// Sets environment variables for one test and puts the old values back.
class PathsTest : public ::testing::Test {
  protected:
    void SetEnv(const char* name, std::optional<std::string> value) {
        // Only the first change of a variable records its old value. Setting HOME twice in a test
        // must still restore what was there before the test, not the first test value.
        if (!saved.count(name)) {
            const char* old = ::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    void TearDown() override {
        // Each name is already in the map, so SetEnv adds nothing while the loop walks over it. A
        // stored nullopt unsets a variable that did not exist before.
        for (auto& [name, value] : saved) SetEnv(name.c_str(), value);
        Paths::ResetOverrides();
    }
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(PathsTest, DataAndCacheFoldersFollowXdgThenHome) {
    // The final slash is deliberate: it must not turn into a double slash in the derived paths.
    SetEnv("HOME", "/home/kid/");
    SetEnv("XDG_DATA_HOME", std::nullopt);
    SetEnv("XDG_CACHE_HOME", std::nullopt);
    EXPECT_EQ(Paths::PersistentDataPath(), "/home/kid/.local/share/quorrel");
    EXPECT_EQ(Paths::TemporaryCachePath(), "/home/kid/.cache/quorrel");

    SetEnv("XDG_DATA_HOME", "/xdg/data/");
    SetEnv("XDG_CACHE_HOME", "/xdg/cache");
    EXPECT_EQ(Paths::PersistentDataPath(), "/xdg/data/quorrel");
    EXPECT_EQ(Paths::TemporaryCachePath(), "/xdg/cache/quorrel");

    SetEnv("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    EXPECT_EQ(Paths::PersistentDataPath(), "/home/kid/.local/share/quorrel");

    // Values set in code win over the environment. Trailing slashes are dropped, even two of them,
    // so callers can append "/Recordings" directly.
    Paths::SetPersistentDataPath("/mnt/data/");
    Paths::SetTemporaryCachePath("/mnt/cache//");
    EXPECT_EQ(Paths::PersistentDataPath(), "/mnt/data");
    EXPECT_EQ(Paths::TemporaryCachePath(), "/mnt/cache");
    EXPECT_EQ(Paths::PersistentDataPath() + "/Recordings", "/mnt/data/Recordings");

    Paths::SetPersistentDataPath("");
    EXPECT_EQ(Paths::PersistentDataPath(), "/home/kid/.local/share/quorrel");
}

TEST_F(PathsTest, AssetsFolderIsSetterThenEnvironmentThenBuiltIn) {
    // Unset first, or a value from the developer's own shell would hide the built-in folder.
    SetEnv("QUORREL_ASSETS", std::nullopt);
    EXPECT_EQ(Paths::AssetsPath(), fs::path(QUORREL_ASSETS_DIR).string());

    SetEnv("QUORREL_ASSETS", "/opt/quorrel/assets/");
    EXPECT_EQ(Paths::AssetsPath(), "/opt/quorrel/assets");

    // The environment variable is still set here, which shows that the setter outranks it.
    Paths::SetAssetsPath("/tmp/a");
    EXPECT_EQ(Paths::AssetsPath(), "/tmp/a");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/tmp/a/streaming");
    EXPECT_EQ(Paths::ResourcesPath(), "/tmp/a/resources");
    EXPECT_EQ(Paths::ScenesPath(), "/tmp/a/scenes");
}

TEST_F(PathsTest, EnsureFolderCreatesParentsAndReportsWhatIsInTheWay) {
    TempDir dir;
    const auto nested = dir.path / "content" / "Android";
    EXPECT_TRUE(Paths::EnsureFolder(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    // Calling it again on an existing folder succeeds, so callers need not check first.
    EXPECT_TRUE(Paths::EnsureFolder(nested));

    // A plain file blocks both calls below: the first wants a folder at that very path, the second
    // needs it as a parent. Each logs one entry.
    ASSERT_TRUE(WriteFileAtomic(dir.path / "datasets", "a file"));
    auto from = Log::NextSequence();
    EXPECT_FALSE(Paths::EnsureFolder(dir.path / "datasets"));
    EXPECT_FALSE(Paths::EnsureFolder(dir.path / "datasets" / "inner"));
    EXPECT_EQ(Log::Since(from).size(), 2u);
    EXPECT_TRUE(Log::Contains((dir.path / "datasets" / "inner").string(), from));
}

// Inherits TearDown, which also clears the assets path set here.
class ResourcesTest : public PathsTest {
  protected:
    void SetUp() override {
        Paths::SetAssetsPath(dir.path.string());
        const auto sprites = dir.path / "resources" / "Sprites";
        fs::create_directories(sprites / "flag_fr.json");  // a folder, not a resource
        for (const char* name : {"flag_en.json", "flag_en.png", "flag_fr.png"})
            ASSERT_TRUE(WriteFileAtomic(sprites / name, name));
    }
    TempDir dir;
};

TEST_F(ResourcesTest, FindTriesExtensionsInOrder) {
    const auto sprites = dir.path / "resources" / "Sprites";
    // The caller's order of extensions decides, not the folder's: the same name gives the .json
    // here and the .png below, where .wav is tried first and skipped.
    EXPECT_EQ(Resources::Find("Sprites/flag_en", {".json", ".png"}), sprites / "flag_en.json");
    EXPECT_EQ(Resources::Find("Sprites/flag_en", {".wav", ".png", ".json"}), sprites / "flag_en.png");
    // "flag_fr.json" exists but is a folder, so the search moves on to the .png.
    EXPECT_EQ(Resources::Find("Sprites/flag_fr", {".json", ".png"}), sprites / "flag_fr.png");
    EXPECT_EQ(Resources::Find("Sprites/flag_en.png", {}), sprites / "flag_en.png");
    // The result keeps the "./" as given; paths are checked but not normalized.
    EXPECT_EQ(Resources::Find("Sprites/./flag_en", {".png"}), sprites / "./flag_en.png");

    auto from = Log::NextSequence();
    // A miss is an ordinary answer and stays out of the log, unlike the refusals in the next test.
    EXPECT_EQ(Resources::Find("Sprites/flag_de", {".json", ".png"}), std::nullopt);
    EXPECT_TRUE(Log::Since(from).empty());
}

TEST_F(ResourcesTest, FindRefusesPathsThatLeaveTheResources) {
    // "../x" and "Sprites/../../x" both lead to this file once .json is added. Because it exists,
    // nullopt shows that the path was refused and not merely absent.
    ASSERT_TRUE(WriteFileAtomic(dir.path / "x.json", "outside"));
    for (const char* bad : {"../x", "Sprites/../../x", "/etc/passwd", ""}) {
        SCOPED_TRACE(bad);
        auto from = Log::NextSequence();
        EXPECT_EQ(Resources::Find(bad, {".json", ""}), std::nullopt);
        auto logged = Log::Since(from);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].level, LogLevel::Error);
    }
}

}  // namespace
}  // namespace engine
