// The file downloader against a real server on 127.0.0.1, driven by a real engine frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/FileDownloader.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/platform/FaultServer.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platform::testing {
namespace {

using engine::DownloadEvent;
using engine::DownloadStatus;
using engine::FileDownloader;

// Shared set-up for the downloader tests: a server with three files of known content, an engine to
// step by hand, and two listeners that record what is reported. Tests make their own
// FileDownloader, so it is destroyed before the members here.
class FileDownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::Reset();
        engine::Paths::SetPersistentDataPath((dir.path / "data").string());
        datasets = dir.path / "data" / "datasets";
        server.files["a.xml"] = PatternBytes(2 * 1024, 1);
        server.files["a.dat"] = PatternBytes(3 * 1024 * 1024, 2);
        server.files["b.xml"] = PatternBytes(5 * 1024, 3);
        server.Start();
        // Listeners belong to the class, not to one downloader, so registering them before a test
        // has made a downloader is enough to hear it. The thread check in both holds delivery to
        // the thread that runs the frames, which is why the vectors need no lock.
        completedId = FileDownloader::AddCompletedListener([this](const DownloadEvent& e) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            completed.push_back(e);
        });
        progressId = FileDownloader::AddProgressListener([this](const DownloadEvent& e) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            progress.push_back(e);
        });
    }
    void TearDown() override {
        // Both lambdas capture this. Left registered, they would push into a destroyed fixture as
        // soon as a later test downloads something.
        FileDownloader::RemoveListener(completedId);
        FileDownloader::RemoveListener(progressId);
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
    }

    // Transfers report their results while frames run, so waiting means stepping the engine until
    // the condition holds. Tests assert on the result because a wait that gives up must not fall
    // through to completed[0].
    bool Pump(const std::function<bool()>& done) {
        return PollUntil([&] { engine.Frame(); }, done);
    }

    // A folder that does not exist sets ec and gives an empty list, so an empty result covers both
    // "no files" and "not created". Directory order is unspecified, hence the comparisons with at
    // most one name.
    std::vector<std::string> Listing(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

    // Members are destroyed in reverse order: the engine goes before the server it talks to, and
    // the temporary folder goes last.
    TempDir dir;
    fs::path datasets;
    FaultServer server;
    engine::Engine engine;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<DownloadEvent> completed, progress;
    int completedId = 0, progressId = 0;
};

TEST_F(FileDownloaderTest, DownloadsTheQueueInOrderWithEvents) {
    server.pieceDelayMs = 2;  // so that the large file spans many frames
    FileDownloader downloader(engine);
    downloader.Download(server.Url("a.dat"), datasets / "a.dat");
    downloader.Download(server.Url("a.xml"), datasets / "a.xml");
    downloader.Download(server.Url("b.xml"), datasets / "b.xml");
    EXPECT_TRUE(downloader.busy());
    EXPECT_TRUE(completed.empty());  // nothing is delivered inside the call
    ASSERT_TRUE(Pump([&] { return completed.size() == 3; }));

    ASSERT_EQ(completed.size(), 3u);
    EXPECT_EQ(completed[0].url, server.Url("a.dat"));
    EXPECT_EQ(completed[1].url, server.Url("a.xml"));
    EXPECT_EQ(completed[2].url, server.Url("b.xml"));
    for (const auto& e : completed) {
        EXPECT_EQ(e.status, DownloadStatus::Completed) << e.url << ": " << e.error;
        EXPECT_EQ(e.progress, 100);
        EXPECT_EQ(e.bytesDownloaded, e.totalBytes);
        EXPECT_TRUE(e.error.empty());
    }
    EXPECT_EQ(completed[0].totalBytes, 3 * 1024 * 1024);
    EXPECT_EQ(completed[0].path, (datasets / "a.dat").string());
    for (const char* name : {"a.xml", "a.dat", "b.xml"})
        EXPECT_EQ(engine::ReadFile(datasets / name), server.files[name]) << name;

    // Progress: only while a file runs, bytes that only grow, per cent that matches them.
    ASSERT_FALSE(progress.empty());
    // Starting at 0 with a strict comparison also rules out an event that reports no bytes yet, or
    // one that repeats the previous count.
    std::int64_t last = 0;
    for (const auto& e : progress) {
        EXPECT_EQ(e.status, DownloadStatus::InProgress);
        // Byte counts start afresh with each file, so growth is followed for the large file alone.
        if (e.url != server.Url("a.dat")) {
            continue;
        }
        EXPECT_GT(e.bytesDownloaded, last);
        last = e.bytesDownloaded;
        // The total may be unknown while a file runs, and then there is no percentage to check.
        // Integer division drops the fraction: 1048576 of 3145728 bytes is 33.
        if (e.totalBytes > 0) {
            EXPECT_EQ(e.totalBytes, 3 * 1024 * 1024);
            EXPECT_EQ(e.progress, static_cast<int>(e.bytesDownloaded * 100 / e.totalBytes));
        }
    }
    EXPECT_FALSE(downloader.busy());
    EXPECT_TRUE(Listing(engine::DownloadTempFolder()).empty());
}

TEST_F(FileDownloaderTest, AFailedFileLeavesWhatWasThere) {
    // The Stall round ends through the time-out, so a short one keeps that round brief.
    engine::Settings::Instance().Set("net.timeoutSeconds", 1.0);
    fs::create_directories(datasets);
    // The old content is the yardstick: after each kind of failure the file must still read
    // "previous", with no partial file beside it.
    ASSERT_TRUE(engine::WriteFileAtomic(datasets / "a.dat", std::string_view("previous")));
    FileDownloader downloader(engine);
    for (Fault fault : {Fault::NotFound, Fault::ServerError, Fault::DropHalfway, Fault::Stall}) {
        SCOPED_TRACE(FaultName(fault));
        server.fault = fault;
        // Without this, the wait below would end at once on the event of the round before.
        completed.clear();
        downloader.Download(server.Url("a.dat"), datasets / "a.dat");
        ASSERT_TRUE(Pump([&] { return !completed.empty(); }));
        EXPECT_EQ(completed[0].status, DownloadStatus::Failed);
        EXPECT_FALSE(completed[0].error.empty());
        EXPECT_EQ(engine::ReadFile(datasets / "a.dat"), "previous");
        EXPECT_EQ(Listing(datasets), std::vector<std::string>{"a.dat"});
        EXPECT_TRUE(Listing(engine::DownloadTempFolder()).empty());
    }
}

TEST_F(FileDownloaderTest, CancelAllStopsTheRunningFileAndDropsTheQueue) {
    server.fault = Fault::Stall;
    FileDownloader downloader(engine);
    downloader.Download(server.Url("a.dat"), datasets / "a.dat");
    downloader.Download(server.Url("a.xml"), datasets / "a.xml");
    // Waiting for both conditions makes sure that the cancel meets a transfer that has already
    // received bytes, with a.xml still queued behind it.
    ASSERT_TRUE(Pump([&] { return server.stalled.load() && !progress.empty(); }));
    // Half a file is on disk by now, but never under a name the app reads.
    EXPECT_TRUE(Listing(datasets).empty());
    EXPECT_FALSE(Listing(engine::DownloadTempFolder()).empty());

    downloader.CancelAll();
    // No frame runs between the cancel and this check: cancelled events arrive inside CancelAll,
    // running file first and then the queue, unlike the results of Download.
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0].url, server.Url("a.dat"));
    EXPECT_EQ(completed[1].url, server.Url("a.xml"));
    for (const auto& e : completed) EXPECT_EQ(e.status, DownloadStatus::Cancelled);
    EXPECT_GT(completed[0].bytesDownloaded, 0);
    EXPECT_FALSE(downloader.busy());
    EXPECT_TRUE(Listing(datasets).empty());
    EXPECT_TRUE(Listing(engine::DownloadTempFolder()).empty());

    // The downloader is usable again, and nothing more arrives for the cancelled files.
    server.fault = Fault::None;
    server.ReleaseStalled();
    completed.clear();
    downloader.Download(server.Url("b.xml"), datasets / "b.xml");
    ASSERT_TRUE(Pump([&] { return !completed.empty(); }));
    // These extra frames give a late event from a cancelled file the chance to show up before the
    // count is checked.
    engine.RunFor(0.1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].status, DownloadStatus::Completed);
    EXPECT_EQ(Listing(datasets), std::vector<std::string>{"b.xml"});
}

TEST_F(FileDownloaderTest, EveryDownloaderReachesEveryListener) {
    FileDownloader one(engine), two(engine);
    std::vector<std::string> seenBySecond;
    int id =
        FileDownloader::AddCompletedListener([&](const DownloadEvent& e) { seenBySecond.push_back(e.url); });
    one.Download(server.Url("a.xml"), datasets / "a.xml");
    two.Download(server.Url("b.xml"), datasets / "b.xml");
    // Two downloaders work independently, so which file finishes first is not fixed; the test
    // counts events and leaves their order alone.
    ASSERT_TRUE(Pump([&] { return completed.size() == 2; }));
    FileDownloader::RemoveListener(id);
    EXPECT_EQ(seenBySecond.size(), 2u);
}

TEST_F(FileDownloaderTest, APathWithNoFileFailsOnTheNextFrame) {
    FileDownloader downloader(engine);
    // Two ways to lack a file name: an empty path, and a folder path, since appending "" leaves a
    // trailing separator and an empty filename.
    downloader.Download(server.Url("a.xml"), "");
    downloader.Download(server.Url("a.xml"), datasets / "");
    // Even a request that can be refused at once is not reported from inside Download. One frame
    // then delivers both failures, and the hit count shows that no request was sent.
    EXPECT_TRUE(completed.empty());
    engine.Frame();
    ASSERT_EQ(completed.size(), 2u);
    for (const auto& e : completed) EXPECT_EQ(e.status, DownloadStatus::Failed);
    EXPECT_EQ(server.hits, 0);
}

TEST_F(FileDownloaderTest, DestroyingADownloaderStopsItsTransferQuietly) {
    server.fault = Fault::Stall;
    {
        // The inner scope destroys the downloader in the middle of a transfer. Unlike CancelAll
        // this reports nothing, yet it still has to remove the partial file.
        FileDownloader downloader(engine);
        downloader.Download(server.Url("a.dat"), datasets / "a.dat");
        ASSERT_TRUE(Pump([&] { return server.stalled.load(); }));
    }
    engine.RunFor(0.1);
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(Listing(datasets).empty());
    EXPECT_TRUE(Listing(engine::DownloadTempFolder()).empty());
}

}  // namespace
}  // namespace platform::testing
