/*
 * Checks file writing that either replaces a file completely or leaves the old one, reading that
 * tells absence from failure, listing of streaming assets, and the removal of leftover temporary
 * files. Failures are provoked through the real file system: missing folders, a process size
 * limit, permissions and a folder at the target path. Since the functions return only false, an
 * empty list or nullopt, the tests note a log sequence number before each call and inspect what
 * was logged after it. Temporary folders hold the files, and the streaming tests also redirect the
 * assets path.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/support/TestSupport.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

using testsupport::TempDir;

// Lists leftovers at any depth by the marker in their names. The error code turns a folder that
// cannot be opened into an empty list instead of an exception.
std::vector<std::string> TempFilesUnder(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto& entry : fs::recursive_directory_iterator(dir, ec))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path());
    return found;
}

// A failed ASSERT returns only from this helper, so the calling test goes on with the failure
// recorded.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(WriteFileAtomic(file, "x"));
}

TEST(Files, WriteFileAtomicReplacesContentsAndReadsBack) {
    TempDir dir;
    const auto file = dir.path / "Song.mp3";
    // The s suffix keeps the bytes after the embedded zero; built from a plain literal, the string
    // would end after "ID3".
    const std::string binary = "ID3\0\xff\xfe tail"s;
    ASSERT_TRUE(WriteFileAtomic(file, "old contents"));
    ASSERT_TRUE(WriteFileAtomic(file, binary));
    EXPECT_EQ(ReadFile(file), binary);
    auto bytes = ReadBytes(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), binary);

    // Writing nothing still has to leave a file behind: reading it gives an empty value and not
    // nullopt.
    ASSERT_TRUE(WriteFileAtomic(file, std::span<const std::byte>{}));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_TRUE(TempFilesUnder(dir.path).empty());
}

// Keeps RLIMIT_FSIZE low for one scope: writes past it fail with EFBIG, as a full disk fails with ENOSPC.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error
        // that the code under test can handle.
        savedHandler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again afterwards.
        rlimit low = saved;
        low.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &low);
    }
    // The limit is lifted before the signal handler returns, so no write can hit the low limit
    // with the default action in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, savedHandler);
    }
};

TEST(Files, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> target;  // "old" already written there when it can be
        std::function<bool(const fs::path& file)> write;
        const char* reason;
    } cases[] = {
        {"missing folder", [](const fs::path& dir) { return dir / "missing" / "q.xml"; },
         [](const fs::path& file) { return WriteFileAtomic(file, "new"); }, "No such file or directory"},
        {"file too large (as a full disk)", [](const fs::path& dir) { return dir / "q.xml"; },
         [](const fs::path& file) {
             // Lives only for this call, since the limit applies to the whole process. 64 KiB
             // against 1024 bytes makes the write fail after it has begun.
             FileSizeLimit limit(1024);
             return WriteFileAtomic(file, std::string(64 * 1024, 'n'));
         },
         "File too large"},
        {"read-only folder",
         [](const fs::path& dir) {
             fs::create_directories(dir / "ro");
             return dir / "ro" / "q.xml";
         },
         [](const fs::path& file) {
             // Write permission is removed here and not in target, because the old contents are
             // written between the two steps.
             fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
             return WriteFileAtomic(file, "new");
         },
         "Permission denied"},
        {"a folder in the way",
         [](const fs::path& dir) {
             // The file inside makes "q.xml" a folder that is not empty, standing where the new
             // file should go.
             Touch(dir / "q.xml" / "inside");
             return dir / "q.xml";
         },
         [](const fs::path& file) { return WriteFileAtomic(file, "new"); }, "Is a directory"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name) == "read-only folder" && ::geteuid() == 0) {
            std::cout << "[ skipped  ] read-only folder: folder permissions do not bind root\n";
            continue;
        }
        TempDir dir;
        const auto file = c.target(dir.path);
        // True when the folder exists and the target is free, which holds for the size limit and
        // the read-only folder. The missing folder fails the first test and the folder in the way
        // fails the second, so neither gets old contents.
        const bool hasOld = fs::exists(file.parent_path()) && !fs::exists(file);
        if (hasOld) {
            ASSERT_TRUE(WriteFileAtomic(file, "old"));
        }

        auto from = Log::NextSequence();
        EXPECT_FALSE(c.write(file));
        auto logged = Log::Since(from);
        // Exactly one entry: a failure must be reported, but not again by each layer it passes
        // through.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].level, LogLevel::Error);
        EXPECT_NE(logged[0].message.find(file.string()), std::string::npos) << logged[0].message;
        EXPECT_NE(logged[0].message.find(c.reason), std::string::npos) << logged[0].message;
        if (hasOld) {
            EXPECT_EQ(ReadFile(file), "old");
        }
        std::error_code ec;
        // Deleting entries needs write permission on their folder, so it is given back before
        // TempDir cleans up. The error code absorbs the case whose folder never existed.
        fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
        EXPECT_EQ(TempFilesUnder(dir.path), std::vector<std::string>{});
    }
}

// Absence and failure both return nullopt; only the log tells them apart. A folder in place of a
// file counts as a failure.
TEST(Files, ReadFileReportsFailuresButNotAbsence) {
    TempDir dir;
    auto from = Log::NextSequence();
    EXPECT_EQ(ReadFile(dir.path / "absent.xml"), std::nullopt);
    EXPECT_EQ(ReadBytes(dir.path / "absent.dat"), std::nullopt);
    EXPECT_TRUE(Log::Since(from).empty());

    EXPECT_EQ(ReadFile(dir.path), std::nullopt);
    EXPECT_TRUE(Log::Contains(dir.path.string(), from));
}

class StreamingAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Paths::SetAssetsPath(dir.path.string());
        // The names cover the listing rules: "b.xml" is created before "a.xml" to test sorting,
        // "c.xml" is a folder with a matching extension, and "more/d.xml" lies one level too deep.
        for (const char* name : {"datasets/b.xml", "datasets/a.xml", "datasets/a.dat", "datasets/c.xml/x.xml",
                                 "datasets/more/d.xml", "top.txt"})
            Touch(dir.path / "streaming" / name);
    }
    void TearDown() override { Paths::ResetOverrides(); }
    TempDir dir;
};

TEST_F(StreamingAssetsTest, ListsFilesOfOneFolderByExtensionSortedByName) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(StreamingAssets::ListFiles("datasets", ".xml"), (Names{"a.xml", "b.xml"}));
    // The extension works with or without its dot.
    EXPECT_EQ(StreamingAssets::ListFiles("datasets", "xml"), (Names{"a.xml", "b.xml"}));
    EXPECT_EQ(StreamingAssets::ListFiles("datasets"), (Names{"a.dat", "a.xml", "b.xml"}));
    EXPECT_EQ(StreamingAssets::ListFiles(""), (Names{"top.txt"}));
    EXPECT_EQ(StreamingAssets::Read("top.txt"), "x");
}

TEST_F(StreamingAssetsTest, RefusesPathsOutsideAndReportsMissingFolders) {
    // The second path enters one folder and climbs two, so it ends beside the streaming folder
    // although it starts inside.
    for (const char* bad : {"../x", "datasets/../../x", "/etc"}) {
        SCOPED_TRACE(bad);
        auto from = Log::NextSequence();
        EXPECT_TRUE(StreamingAssets::ListFiles(bad).empty());
        EXPECT_EQ(StreamingAssets::Read(bad), std::nullopt);
        EXPECT_EQ(Log::Since(from).size(), 2u);
    }
    auto from = Log::NextSequence();
    EXPECT_TRUE(StreamingAssets::ListFiles("nothing").empty());
    // Unlike ReadFile, this logs a missing file: one entry for the list and one for the read make
    // two.
    EXPECT_EQ(StreamingAssets::Read("datasets/none.xml"), std::nullopt);
    EXPECT_EQ(Log::Since(from).size(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A pid that ran a process which has ended (and been reaped).
int EndedPid() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Waiting first matters: until it is reaped, an ended child still holds its pid and could pass
    // for a live process.
    return child;
}

TEST(Files, SweepRemovesOnlyTemporariesOfEndedWriters) {
    TempDir dir;
    const int gone = EndedPid();
    const auto write = [&](const fs::path& file) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(WriteFileAtomic(file, "x"));
    };
    // The pattern is target name, ".tmp-", writer's pid, "-" and a number. The second name lies
    // two folders down, so the sweep has to descend.
    const std::vector<std::string> stale = {"prefs.json.tmp-" + std::to_string(gone) + "-0",
                                            "content/packs/a.zip.tmp-" + std::to_string(gone) + "-17"};
    const std::vector<std::string> kept = {
        "mine.json.tmp-" + std::to_string(::getpid()) + "-3",     // this process is still writing it
        "parent.json.tmp-" + std::to_string(::getppid()) + "-0",  // a live process
        "notes.tmp-draft",                                        // not a writer's name
        ".tmp-" + std::to_string(gone) + "-0",                    // nothing it would replace
        "a.json.tmp-" + std::to_string(gone) + "-x",
        "content/a.zip"};
    for (const auto& name : stale) write(dir.path / name);
    for (const auto& name : kept) write(dir.path / name);
    // Matches the pattern in name, but only files may be swept, so it must survive and stay out of
    // the count.
    fs::create_directories(dir.path / ("folder.tmp-" + std::to_string(gone) + "-0"));

    EXPECT_EQ(SweepStaleTemporaries(dir.path), int(stale.size()));
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir.path / ("folder.tmp-" + std::to_string(gone) + "-0")));
    EXPECT_EQ(SweepStaleTemporaries(dir.path / "missing"), 0);
}

}  // namespace
}  // namespace engine
