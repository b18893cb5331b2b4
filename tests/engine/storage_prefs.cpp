/*
 * Exercises a key-value preference store: typed values in two separate key spaces, reopening from
 * disk, deletion, and the fallback when a file cannot be used. One shared table supplies a key and
 * a pair of values per type; helpers write the whole table and read it back through the typed
 * getters, so the tests agree on what was stored. Tests that count log entries take the next log
 * sequence number before the action and look only at entries from there on. Tests that need a real
 * file work in a temporary folder, the others in an in-memory store.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/PrefStore.h"
#include "tests/support/TestSupport.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

using testsupport::TempDir;

// Entries logged earlier in the same process stay out only if the caller took `from` from
// Log::NextSequence() before the action under test.
std::vector<LogEntry> Logged(LogLevel level, std::uint64_t from) {
    std::vector<LogEntry> out;
    for (auto& e : Log::Since(from))
        if (e.level == level) out.push_back(e);
    return out;
}

// Reads through the typed getter that matches `type`, so the table below checks those too.
PrefValue ReadTyped(const PrefStore& store, PrefSpace space, const std::string& key, PrefType type) {
    // A type that matches no case falls out of the switch and yields a default PrefValue, which
    // then fails the comparison in the caller.
    switch (type) {
        case PrefType::String:
            return {store.GetString(space, key)};
        case PrefType::Int:
            return {store.GetInt(space, key)};
        case PrefType::Float:
            return {store.GetFloat(space, key)};
        case PrefType::Long:
            return {store.GetLong(space, key)};
        case PrefType::Bool:
            return {store.GetBool(space, key)};
    }
    return {};
}

// Both values of a row have the same type but differ, so a read that leaks from one key space into
// the other shows up as a wrong value.
struct TypeCase {
    const char* key;
    PrefValue app;
    PrefValue basic;
};

const std::vector<TypeCase>& TypeCases() {
    // The values sit on edges. The second string has a NUL inside, and its `s` suffix keeps the
    // full length where a plain literal would end at the NUL. 9'007'199'254'740'993 is 2^53 + 1,
    // which a double would round to ...992, so a long stored as a floating-point number would
    // fail. -12.25f is exact in binary, 0.1f is not.
    static const std::vector<TypeCase> cases = {
        {"buttonName", {"Galaxy Explorer"s}, {"z\0ne \xc3\xa9t\xc3\xa9"s}},
        {"FirstRun", {std::numeric_limits<int>::min()}, {1}},
        {"MusicVol", {-12.25f}, {0.1f}},
        {"imgSize0", {std::int64_t{9'007'199'254'740'993}}, {std::numeric_limits<std::int64_t>::min()}},
        {"RecordingLock", {true}, {false}},
    };
    return cases;
}

// A failed ASSERT returns from this helper only, so the calling test carries on and fails again at
// its later checks.
void WriteAll(PrefStore& store) {
    for (auto& c : TypeCases()) {
        ASSERT_TRUE(store.Set(PrefSpace::App, c.key, c.app));
        ASSERT_TRUE(store.Set(PrefSpace::Basic, c.key, c.basic));
    }
}

// Asks for each value by the type it was written with, because a getter of another type would
// return its default.
void ExpectAll(const PrefStore& store) {
    for (auto& c : TypeCases()) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadTyped(store, PrefSpace::App, c.key, c.app.Type()), c.app);
        EXPECT_EQ(ReadTyped(store, PrefSpace::Basic, c.key, c.basic.Type()), c.basic);
    }
}

TEST(PrefStore, KeySpacesAreIndependentForEveryType) {
    auto store = PrefStore::OpenInMemory();
    for (auto& c : TypeCases()) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(store->Set(PrefSpace::App, c.key, c.app));
        // App already holds this key, so a lookup that ignored the space would find it here.
        EXPECT_FALSE(store->HasKey(PrefSpace::Basic, c.key));
        EXPECT_EQ(store->Get(PrefSpace::Basic, c.key), std::nullopt);

        ASSERT_TRUE(store->Set(PrefSpace::Basic, c.key, c.basic));
        EXPECT_EQ(ReadTyped(*store, PrefSpace::App, c.key, c.app.Type()), c.app);
        EXPECT_EQ(ReadTyped(*store, PrefSpace::Basic, c.key, c.basic.Type()), c.basic);

        // Deleting the Basic entry must leave the App entry of the same name in place.
        ASSERT_TRUE(store->DeleteKey(PrefSpace::Basic, c.key));
        EXPECT_EQ(store->Get(PrefSpace::App, c.key), c.app);
        EXPECT_FALSE(store->HasKey(PrefSpace::Basic, c.key));
    }
}

TEST(PrefStore, MissingKeysReadAsDefaultsOrTheGivenFallback) {
    auto store = PrefStore::OpenInMemory();
    for (PrefSpace space : {PrefSpace::App, PrefSpace::Basic}) {
        EXPECT_EQ(store->GetString(space, "buttonName"), "");
        EXPECT_EQ(store->GetInt(space, "FirstRun"), 0);
        EXPECT_EQ(store->GetFloat(space, "MusicVol"), 0.0f);
        EXPECT_EQ(store->GetLong(space, "x"), 0);
        EXPECT_FALSE(store->GetBool(space, "RecordingLock"));
        EXPECT_FALSE(store->HasKey(space, "buttonName"));
        EXPECT_EQ(store->Get(space, "buttonName"), std::nullopt);
    }
    // A fallback passed by the caller replaces the type's default when the key is missing.
    EXPECT_EQ(store->GetInt(PrefSpace::App, "FirstRun", 7), 7);
    EXPECT_EQ(store->GetString(PrefSpace::App, "Website", "Policy"), "Policy");
}

TEST(PrefStore, MistypedKeyReadsAsDefaultAndWarnsOnce) {
    auto store = PrefStore::OpenInMemory();
    ASSERT_TRUE(store->SetFloat(PrefSpace::App, "MusicVol", -12.5f));
    ASSERT_TRUE(store->SetLong(PrefSpace::App, "big", 5));
    // Taken after the setup writes, so only the mismatched reads below are counted.
    auto from = Log::NextSequence();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(store->GetInt(PrefSpace::App, "MusicVol"), 0);
        EXPECT_EQ(store->GetString(PrefSpace::App, "MusicVol"), "");
        EXPECT_FALSE(store->GetBool(PrefSpace::App, "MusicVol"));
        EXPECT_EQ(store->GetInt(PrefSpace::App, "big", 3), 3);  // int and long are different types
    }
    EXPECT_EQ(store->GetFloat(PrefSpace::App, "MusicVol"), -12.5f);
    auto warnings = Logged(LogLevel::Warning, from);
    // The loop makes twelve mismatched reads, four in each of three passes, yet expects one
    // warning per key, in the order in which the keys were first misread.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].message.find("MusicVol"), std::string::npos);
    EXPECT_NE(warnings[1].message.find("big"), std::string::npos);

    // Writing the key with another type replaces it; a new mismatch is reported again.
    ASSERT_TRUE(store->SetInt(PrefSpace::App, "MusicVol", 4));
    EXPECT_EQ(store->GetInt(PrefSpace::App, "MusicVol"), 4);
    EXPECT_EQ(store->GetFloat(PrefSpace::App, "MusicVol"), 0.0f);
    // `from` has not moved, so this is a running total: the two earlier warnings plus one for
    // reading the new int as a float.
    EXPECT_EQ(Logged(LogLevel::Warning, from).size(), 3u);
}

TEST(PrefStore, ValuesSurviveCloseAndReopen) {
    TempDir dir;
    {
        // The test does not create `data` itself, so opening by folder has to cope with that. The
        // inner scope ends this store's life before the same file is opened again below.
        auto store = PrefStore::OpenInFolder(dir.path / "data");
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->File(), dir.path / "data" / PrefStore::kFileName);
        WriteAll(*store);
        ASSERT_TRUE(store->SetString(PrefSpace::App, "DeleteItem", "gone soon"));
        ASSERT_TRUE(store->DeleteKey(PrefSpace::App, "DeleteItem"));
    }
    // Opens by full file path this time, which must reach the same data as opening by folder.
    auto store = PrefStore::Open(dir.path / "data" / PrefStore::kFileName);
    ASSERT_TRUE(store->IsPersistent());
    ExpectAll(*store);
    EXPECT_FALSE(store->HasKey(PrefSpace::App, "DeleteItem"));
}

TEST(PrefStore, DeleteAllClearsOnlyItsSpace) {
    auto store = PrefStore::OpenInMemory();
    WriteAll(*store);
    // Keys come back in byte order, where capitals sort before small letters: RecordingLock
    // precedes buttonName.
    std::vector<std::string> sorted = {"FirstRun", "MusicVol", "RecordingLock", "buttonName", "imgSize0"};
    EXPECT_EQ(store->Keys(PrefSpace::Basic), sorted);

    ASSERT_TRUE(store->DeleteAll(PrefSpace::Basic));
    EXPECT_TRUE(store->Keys(PrefSpace::Basic).empty());
    EXPECT_EQ(store->Keys(PrefSpace::App), sorted);
    for (auto& c : TypeCases()) EXPECT_EQ(store->Get(PrefSpace::App, c.key), c.app);

    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store->DeleteKey(PrefSpace::App, "never there"));
}

TEST(PrefStore, KeysAndValuesAreDataNotSql) {
    auto store = PrefStore::OpenInMemory();
    // Pasted into a statement as text, the quote would end the string literal and the rest would
    // wipe the table. The key therefore goes through both a write and a delete, and "keep" must
    // survive.
    const std::string key = "x'); DELETE FROM prefs; --";
    ASSERT_TRUE(store->SetString(PrefSpace::App, "keep", "me"));
    ASSERT_TRUE(store->SetString(PrefSpace::App, key, key));
    ASSERT_TRUE(store->DeleteKey(PrefSpace::App, key));
    EXPECT_EQ(store->GetString(PrefSpace::App, "keep"), "me");
    ASSERT_TRUE(store->SetInt(PrefSpace::App, "", 3));  // an empty key is still a key
    EXPECT_EQ(store->GetInt(PrefSpace::App, ""), 3);
}

// Floats use a short form: 0.1f gives "0.1" rather than its longer exact value, -80.0f has no
// trailing ".0", and small numbers switch to an exponent of two digits.
TEST(PrefValue, ToTextRendersEachType) {
    struct Case {
        PrefValue value;
        const char* text;
    } cases[] = {
        {{1}, "1"},        {{-40}, "-40"},         {{0.1f}, "0.1"},
        {{-80.0f}, "-80"}, {{1.5e-7f}, "1.5e-07"}, {{std::int64_t{-9'000'000'000}}, "-9000000000"},
        {{true}, "true"},  {{false}, "false"},     {{"qw_galaxy"s}, "qw_galaxy"},
    };
    for (auto& c : cases) EXPECT_EQ(c.value.ToText(), c.text);
}

// A store with enough rows to span several pages, so damage can hit a page other than the header.
fs::path WriteRealStore(const fs::path& folder) {
    // 400 values of 100 bytes make at least 40,000 bytes of data. The store is local, so it is
    // gone by the time the caller alters the file.
    auto store = PrefStore::OpenInFolder(folder);
    for (int i = 0; i < 400; ++i)
        store->SetString(PrefSpace::App, fmt::format("key{}", i), std::string(100, char('a' + i % 26)));
    return store->File();
}

// Each `make` prepares one kind of unusable path inside a fresh folder and returns the path to
// open.
TEST(PrefStore, UnusableFileGivesOneErrorAndAnInMemoryStore) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make;
    } cases[] = {
        {"not a database",
         [](const fs::path& dir) {
             auto file = dir / "prefs.sqlite";
             WriteFileAtomic(file, std::string(300, '#') + " this is not what a store looks like");
             return file;
         }},
        {"damaged page",
         [](const fs::path& dir) {
             auto file = WriteRealStore(dir);
             auto bytes = *ReadFile(file);
             // Overwrites bytes 4096 to 12287. SQLite's header at the start of the file stays
             // intact, so the header alone does not reveal the damage.
             for (std::size_t i = 4096; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = char(0x5a);
             WriteFileAtomic(file, bytes);
             return file;
         }},
        {"truncated",
         [](const fs::path& dir) {
             auto file = WriteRealStore(dir);
             auto bytes = *ReadFile(file);
             // The header survives in the first half and still describes the longer file.
             WriteFileAtomic(file, std::string_view(bytes).substr(0, bytes.size() / 2));
             return file;
         }},
        {"missing folder", [](const fs::path& dir) { return dir / "no" / "such" / "prefs.sqlite"; }},
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directories(dir / "prefs.sqlite");
             return dir / "prefs.sqlite";
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto file = c.make(dir.path);
        // Read before opening, so the last check of the loop can show that neither the open nor
        // the later write changed the file.
        auto before = ReadFile(file);

        auto from = Log::NextSequence();
        auto store = PrefStore::Open(file);
        auto errors = Logged(LogLevel::Error, from);
        // Must be fatal, since the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(file.string()), std::string::npos) << errors[0].message;
        EXPECT_FALSE(store->IsPersistent());

        // The app goes on: the store works for this run, and the damaged file is left for inspection.
        EXPECT_TRUE(store->SetInt(PrefSpace::Basic, "FirstRun", 1));
        EXPECT_EQ(store->GetInt(PrefSpace::Basic, "FirstRun"), 1);
        // Still one error after a write and a read: the fallback is reported at open and not again
        // on use.
        EXPECT_EQ(Logged(LogLevel::Error, from).size(), 1u);
        EXPECT_EQ(ReadFile(file), before);
    }
}

}  // namespace
}  // namespace engine
