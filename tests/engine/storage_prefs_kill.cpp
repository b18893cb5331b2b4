// A writer killed at any moment of a preference write must leave a sound store holding every
// write it finished. The child reports each finished write through a pipe; the parent kills it
// mid-stream and then checks the file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// The round is part of the key, so a later round never overwrites what an earlier one wrote and
// old entries stay checkable.
std::string KeyOf(int round, int i) {
    return fmt::format("r{}-k{}", round, i);
}
// Values follow from round and index alone, so the parent can recompute them without being told:
// round 2, index 4 gives 4 * 31 + 2 = 126.
int IntOf(int round, int i) {
    return i * 31 + round;
}
// Sizes up to several pages, so some writes span many pages of the WAL.
std::string TextOf(int round, int i) {
    // The filler runs from 0 to 9000 bytes: index 13 gives 13 % 7 = 6, so 9000 times 'n' after the
    // prefix.
    return fmt::format("{}:{}|", round, i) + std::string((i % 7) * 1500, char('a' + i % 26));
}

// Runs in the forked child. It leaves through _exit, which skips the exit handlers and stream
// buffers inherited from the parent; the codes 2, 3 and 4 tell the parent which step failed.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int round, int reportFd) {
    auto store = PrefStore::Open(file);
    if (!store->IsPersistent()) ::_exit(3);
    for (int i = 0;; ++i) {
        bool ok = i % 2 == 0 ? store->SetInt(PrefSpace::App, KeyOf(round, i), IntOf(round, i))
                             : store->SetString(PrefSpace::Basic, KeyOf(round, i), TextOf(round, i));
        if (!ok) ::_exit(2);
        // Sent only after the write has returned true, so each index the parent reads stands for a
        // finished write.
        if (::write(reportFd, &i, sizeof i) != sizeof i) ::_exit(4);
    }
}

// Goes through SQLite directly instead of PrefStore, so the verdict does not depend on the code
// under test.
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    // Without the CREATE flag a missing file is an error, not a new empty database that would pass
    // the check.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            answer = sqlite3_errmsg(db);
        // The answer was copied into a string before this, as finalizing frees the column text.
        // Finalizing a null statement does nothing.
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return answer;
}

TEST(PrefStoreKill, KilledWriterNeverCorruptsTheStore) {
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string name = (fs::temp_directory_path() / "quorrel-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path dir = name;
    const fs::path file = dir / PrefStore::kFileName;
    // Holds the last confirmed index of each round, so later rounds can check the earlier ones
    // again.
    int finished[5] = {};

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Never returns, so the child cannot run on into the parent's half of the loop.
            WriteUntilKilled(file, round, fds[1]);
        }
        ::close(fds[1]);

        // Kill at a different point each round so the kill lands in different phases of a write.
        const int killAfter = 200 + round * 37;
        int last = -1;
        bool killed = false;
        char buffer[4096];
        std::size_t pending = 0;
        for (;;) {
            if (!killed) {
                // Only guards against a hung child; the kill itself waits for the child's reports.
                pollfd p{fds[0], POLLIN, 0};
                // Skipped once the kill is sent: from then on the loop only drains reports left in
                // the pipe, as those writes were finished too.
                if (::poll(&p, 1, 60'000) <= 0) {
                    ADD_FAILURE() << "writer stopped reporting";
                    ::kill(child, SIGKILL);
                    killed = true;
                }
            }
            ssize_t n = ::read(fds[0], buffer + pending, sizeof buffer - pending);
            if (n < 0 && errno == EINTR) continue;
            // Zero means end of file, which arrives once the child is dead, because the parent has
            // closed its own copy of the write end.
            if (n <= 0) break;
            pending += static_cast<std::size_t>(n);
            // A read may stop inside an int. With 10 bytes pending, 8 are consumed and the other 2
            // move to the front for the next read.
            std::size_t whole = pending / sizeof(int) * sizeof(int);
            for (std::size_t at = 0; at < whole; at += sizeof(int))
                std::memcpy(&last, buffer + at, sizeof(int));
            std::memmove(buffer, buffer + whole, pending - whole);
            pending -= whole;
            if (!killed && last >= killAfter) {
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ASSERT_GE(last, killAfter);
        finished[round] = last;

        EXPECT_EQ(IntegrityCheck(file), "ok");
        auto from = Log::NextSequence();
        auto store = PrefStore::Open(file);
        ASSERT_TRUE(store->IsPersistent());
        for (int r = 0; r <= round; ++r) {
            int mismatches = 0;
            // Stops at the last reported index. The write after it may or may not have landed
            // before the kill, and either is acceptable.
            for (int i = 0; i <= finished[r]; ++i) {
                bool same = i % 2 == 0 ? store->GetInt(PrefSpace::App, KeyOf(r, i)) == IntOf(r, i)
                                       : store->GetString(PrefSpace::Basic, KeyOf(r, i)) == TextOf(r, i);
                // Names only the first three mismatches of a round, while the count below covers
                // all of them.
                if (!same && ++mismatches <= 3) ADD_FAILURE() << "lost or wrong: " << KeyOf(r, i);
            }
            EXPECT_EQ(mismatches, 0) << "round " << r;
        }
        EXPECT_FALSE(Log::Contains("Preference store", from));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace engine
