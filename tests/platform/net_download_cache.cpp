// The versioned download cache against a real server on 127.0.0.1, with the server failing on purpose.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/config/Settings.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/Net.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/platform/FaultServer.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platform::testing {
namespace {

using engine::DownloadCache;

// Runs a real server and client inside the test, with the persistent data path moved into a
// temporary directory so that the cache starts empty and the user's own data is not touched.
class DownloadCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::Reset();
        engine::Paths::SetPersistentDataPath((dir.path / "data").string());
        // 300 * 1024 is 307,200 bytes of patterned data, so a cut or mixed-up file shows when the
        // contents are compared.
        server.files["pkg.data"] = PatternBytes(300 * 1024, 1);
        server.Start();
    }
    void TearDown() override {
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
    }

    // The download advances while net is polled, so this drives it to its end. On a timeout it
    // records a failure and still returns the unfinished operation, so callers check succeeded()
    // themselves.
    std::shared_ptr<engine::CacheDownload> Fetch(const std::string& url, int version) {
        auto op = DownloadCache::Download(net, url, version);
        EXPECT_TRUE(PollUntil(net, [&] { return op->isDone(); })) << "download of " << url << " did not end";
        return op;
    }

    // Errors go into ec instead of being thrown: a folder that does not exist counts as 0 files,
    // and an error on the way ends the count early.
    std::size_t FilesIn(const fs::path& folder) {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) ++n;
        return n;
    }

    // Destroyed in reverse order: the client goes before the server it talks to, and the folder
    // goes last.
    TempDir dir;
    FaultServer server;
    engine::Net net;
};

TEST_F(DownloadCacheTest, DownloadsOnceThenServesEachVersionFromDisk) {
    std::string url = server.Url("pkg.data");
    ASSERT_TRUE(DownloadCache::ready());
    EXPECT_FALSE(DownloadCache::IsVersionCached(url, 1));

    auto first = Fetch(url, 1);
    ASSERT_TRUE(first->succeeded()) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_EQ(engine::ReadFile(first->file()), server.files["pkg.data"]);
    EXPECT_TRUE(DownloadCache::IsVersionCached(url, 1));
    EXPECT_EQ(server.hits, 1);

    // Same version: done at once, nothing asked of the server; the callback still comes.
    auto again = DownloadCache::Download(net, url, 1);
    // There is no polling between the call and this check, so a cached version has to be complete
    // when Download returns.
    EXPECT_TRUE(again->succeeded());
    EXPECT_TRUE(again->fromCache());
    EXPECT_FLOAT_EQ(again->progress(), 1.0f);
    bool called = false;
    // Registering on an operation that has already ended calls back at once. Storing succeeded()
    // checks both the call and its result.
    again->OnCompleted([&](engine::CacheDownload& d) { called = d.succeeded(); });
    EXPECT_TRUE(called);
    EXPECT_EQ(server.hits, 1);

    // A new version replaces the old one on disk.
    auto second = Fetch(url, 2);
    ASSERT_TRUE(second->succeeded()) << second->error();
    EXPECT_EQ(server.hits, 2);
    EXPECT_TRUE(DownloadCache::IsVersionCached(url, 2));
    EXPECT_FALSE(DownloadCache::IsVersionCached(url, 1));
    // Another address is another entry.
    EXPECT_FALSE(DownloadCache::IsVersionCached(url + "?other", 2));
}

TEST_F(DownloadCacheTest, AFailedDownloadCachesNothingAndKeepsThePreviousVersion) {
    // Fault::Stall ends through the timeout, so it is cut to one second to keep that round short.
    engine::Settings::Instance().Set("net.timeoutSeconds", 1.0);
    std::string url = server.Url("pkg.data");
    ASSERT_TRUE(Fetch(url, 1)->succeeded());

    // Each round asks for version 2 again. That works because a failure is not cached, so the next
    // fault really reaches the server.
    for (Fault fault : {Fault::NotFound, Fault::ServerError, Fault::DropHalfway, Fault::Stall}) {
        SCOPED_TRACE(FaultName(fault));
        server.fault = fault;
        auto failed = Fetch(url, 2);
        EXPECT_TRUE(failed->isDone());
        EXPECT_FALSE(failed->succeeded());
        EXPECT_FALSE(failed->error().empty());
        // A failed download names no file, so a caller cannot pick up partial data by ignoring
        // succeeded().
        EXPECT_TRUE(failed->file().empty());
        EXPECT_FALSE(DownloadCache::IsVersionCached(url, 2));
        // The previous version is whole and still found.
        auto previous = DownloadCache::CachedFile(url, 1);
        ASSERT_TRUE(previous.has_value());
        EXPECT_EQ(engine::ReadFile(*previous), server.files["pkg.data"]);
        // Nothing half-written is left anywhere.
        EXPECT_EQ(FilesIn(engine::DownloadTempFolder()), 0u);
    }
    server.fault = Fault::None;
    // The same version that failed four times now succeeds, so earlier failures are not held
    // against it.
    EXPECT_TRUE(Fetch(url, 2)->succeeded());
}

TEST_F(DownloadCacheTest, HttpErrorsNameTheStatus) {
    server.fault = Fault::NotFound;
    auto op = Fetch(server.Url("pkg.data"), 1);
    EXPECT_NE(op->error().find("404"), std::string::npos) << op->error();
}

TEST_F(DownloadCacheTest, AbortEndsTheDownloadAsFailed) {
    server.fault = Fault::Stall;
    auto op = DownloadCache::Download(net, server.Url("pkg.data"), 1);
    // Waits until the server reports the stall, so that Abort meets a request already under way
    // and not one that has yet to be sent.
    ASSERT_TRUE(PollUntil(net, [&] { return server.stalled.load(); }));
    bool called = false;
    op->OnCompleted([&](engine::CacheDownload&) { called = true; });
    op->Abort();
    // The end of an aborted download is awaited by polling like any other, and the callback is
    // expected to have run by then.
    ASSERT_TRUE(PollUntil(net, [&] { return op->isDone(); }));
    EXPECT_TRUE(called);
    EXPECT_EQ(op->error(), "Download aborted");
    EXPECT_FALSE(DownloadCache::IsVersionCached(server.Url("pkg.data"), 1));
    EXPECT_EQ(FilesIn(engine::DownloadTempFolder()), 0u);
}

TEST_F(DownloadCacheTest, ClearEmptiesTheCache) {
    std::string url = server.Url("pkg.data");
    ASSERT_TRUE(Fetch(url, 3)->succeeded());
    EXPECT_TRUE(DownloadCache::ClearCache());
    EXPECT_FALSE(DownloadCache::IsVersionCached(url, 3));
    // Clearing removes the contents but leaves the cache usable, and the fetch below goes back to
    // the server for a version it once held.
    EXPECT_TRUE(DownloadCache::ready());
    auto again = Fetch(url, 3);
    EXPECT_TRUE(again->succeeded());
    EXPECT_FALSE(again->fromCache());
}

TEST_F(DownloadCacheTest, LeftoversOfEndedRunsAreSweptOnce) {
    // Made by hand before anything of this process used the folder.
    fs::path temp = dir.path / "data" / ".downloading";
    fs::create_directories(temp);
    // Starts with this process's own id, which marks the file as belonging to a live run, so the
    // sweep has to leave it.
    std::string mine = std::to_string(::getpid()) + "-0-file-a.dat";
    // 999999999 is above the largest process id Linux hands out, 4194304, so the first name
    // belongs to a run that cannot still be alive. The last two carry no id, which leaves their
    // age to decide.
    for (const std::string& name : {std::string("999999999-3-bundle-x.part-999999999-0"), mine,
                                    std::string("unnamed-old"), std::string("unnamed-new")})
        ASSERT_TRUE(engine::WriteFileAtomic(temp / name, std::string_view("partial")));
    // Set back 48 hours, while unnamed-new keeps the time of writing. That is the difference that
    // gets one removed and the other kept.
    fs::last_write_time(temp / "unnamed-old", fs::file_time_type::clock::now() - std::chrono::hours(48));

    // Asking for the folder is what triggers the sweep, so the leftovers must be in place before
    // this call.
    EXPECT_EQ(engine::DownloadTempFolder(), temp);
    EXPECT_FALSE(fs::exists(temp / "999999999-3-bundle-x.part-999999999-0"));
    EXPECT_FALSE(fs::exists(temp / "unnamed-old"));
    EXPECT_TRUE(fs::exists(temp / mine));
    EXPECT_TRUE(fs::exists(temp / "unnamed-new"));
}

}  // namespace
}  // namespace platform::testing
