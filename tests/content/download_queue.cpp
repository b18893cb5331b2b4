// The dataset download queue against the embedded store and a server that stalls halfway: a pair queued
// and downloaded into "/datasets", duplicates, a failed file, a cancel that leaves no partial file, and
// file names that would leave the folder.
#include <condition_variable>
#include <mutex>

#include "content/DownloadManager.h"
#include "engine/net/DownloadCache.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

// Runs the dataset download manager against the embedded store or a local server and checks what
// ends up on disk. A dataset is a pair, .xml and .dat, which is fetched through a queue and
// reaches the datasets folder only when both halves have arrived. Until then data lies in a
// temporary folder, so the tests look at both places after a failure or a cancel. The manager's
// queue, counter and completion flag outlive a single request, which matters wherever a test asks
// twice.
class DownloadQueueTest : public ContentAppTest {
  protected:
    DownloadManager* Manager() {
        Start();
        auto* m = e().CreateObject("DatasetDownloads")->AddComponent<DownloadManager>();
        // One frame lets the new component start before a test calls it. Settings such as the
        // store address must be in place before this helper runs.
        e().Frame();
        return m;
    }
    fs::path Datasets() const { return Data() / "datasets"; }
};

TEST_F(DownloadQueueTest, APairIsQueuedDownloadedAndReportedComplete) {
    DownloadManager* m = Manager();
    m->StartDownloadDatasets("tandrel");
    ASSERT_TRUE(PumpUntil([&] { return m->CheckDownloadComplete(); }));
    EXPECT_EQ(FilesUnder(Datasets()), (std::vector<std::string>{"tandrel.dat", "tandrel.xml"}));
    for (const char* name : {"tandrel.xml", "tandrel.dat"})
        EXPECT_EQ(engine::ReadFile(Datasets() / name),
                  engine::ReadFile(storeRoot / "Tandrel/datasets" / name))
            << name;
    EXPECT_EQ(m->completedCount, 2);
    EXPECT_TRUE(Logged("All downloaded!"));

    // Asked again in the same scene: nothing is added, both files are fetched again.
    m->StartDownloadDatasets("tandrel");
    // The entries of the first run are still in the queue, so each of the two names is reported as
    // a duplicate and the size stays at 2.
    ASSERT_EQ(m->downloadQueue.size(), 2u);
    EXPECT_EQ(CountLogged("Contains duplicate key: "), 2);
    ASSERT_TRUE(PumpUntil([&] { return m->completedCount == 2; }));
    // A counter of 2 could still be the first run's value. Two completion lines, one for each run,
    // are what prove the file was fetched again.
    EXPECT_EQ(CountLogged("tandrel.dat Completed"), 2);
}

TEST_F(DownloadQueueTest, AFailedHalfIsDroppedAndNothingOfThePairIsCommitted) {
    // Removed from this test's copy of the store, so the .xml can still be served while the .dat
    // fails.
    fs::remove(storeRoot / "Tandrel/datasets/tandrel.dat");
    DownloadManager* m = Manager();
    for (bool olderPair : {false, true}) {
        SCOPED_TRACE(olderPair ? "an older pair on the device" : "nothing on the device");
        fs::remove_all(Datasets());
        if (olderPair) {
            WriteFile(Datasets() / "tandrel.xml", "<old/>");
            WriteFile(Datasets() / "tandrel.dat", "old");
        }
        // Taken anew in each round, so messages logged in the first cannot satisfy the checks of
        // the second.
        const std::uint64_t from = engine::Log::NextSequence();
        // The same manager serves both rounds, so the flag is cleared by hand; a completion left
        // from the first round must not end the wait below early.
        m->m_dsDownloadComplete = false;
        m->StartDownloadDatasets("tandrel");
        ASSERT_TRUE(PumpUntil([&] { return m->CheckDownloadComplete(); }));
        EXPECT_TRUE(engine::Log::Contains("tandrel.dat FAILED", from));
        ASSERT_EQ(m->downloadQueue.size(), 1u);
        // "tandrel.xml" has 11 characters, so the tail of the address shows that the failed .dat
        // was the entry dropped.
        EXPECT_EQ(m->downloadQueue[0].Url.substr(m->downloadQueue[0].Url.size() - 11), "tandrel.xml");
        EXPECT_TRUE(
            engine::Log::Contains("The dataset tandrel did not arrive whole: nothing of it is kept", from));
        if (olderPair) {
            EXPECT_EQ(FilesUnder(Datasets()), (std::vector<std::string>{"tandrel.dat", "tandrel.xml"}));
            // The new .xml did arrive, but putting it beside the old .dat would mix two versions
            // of the dataset.
            EXPECT_EQ(engine::ReadFile(Datasets() / "tandrel.xml"), "<old/>") << "the older pair stays whole";
        } else {
            EXPECT_TRUE(FilesUnder(Datasets()).empty()) << "no lone .xml";
        }
        EXPECT_TRUE(FilesUnder(engine::DownloadTempFolder()).empty()) << "the arrived half is not kept";
    }
}

TEST_F(DownloadQueueTest, CancellingHalfwayLeavesNoPartialFileAndNoHalfPair) {
    // Declared before the host, so they are destroyed after it: the host's destructor joins the
    // server thread whose handler uses them.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    Loopback host;
    const std::string half(64 * 1024, 'd');
    host.http.Get("/Tandrel/datasets/half.xml", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<QuorrelDataset/>", "text/xml");
    });
    host.http.Get("/Tandrel/datasets/half.dat", [&](const httplib::Request&, httplib::Response& res) {
        // Announces 131072 bytes but sends only the first 65536, so the client stays in the middle
        // of the file for as long as the handler waits.
        res.set_content_provider(2 * half.size(), "application/octet-stream",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0) return sink.write(half.data(), half.size());
                                     std::unique_lock lock(mutex);
                                     // The wait ends after ten seconds even without a release, so
                                     // the server can still be joined if an assertion leaves the
                                     // test early.
                                     cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
                                     return false;  // the rest never comes
                                 });
    });
    host.Start();
    // Set before Manager() starts the app, so the pair is requested from this host and not from
    // the embedded store.
    engine::Settings::Instance().Set("store.url", host.Url("/"));

    DownloadManager* m = Manager();
    m->StartDownloadDatasets("half");
    // Waiting for received bytes makes sure the cancel hits a transfer under way, not an entry
    // still waiting in the queue.
    ASSERT_TRUE(
        PumpUntil([&] { return m->currentDownloadItem == "half.dat" && m->evt.bytesDownloaded > 0; }));
    EXPECT_FALSE(fs::exists(Datasets() / "half.xml")) << "not before its .dat";
    m->CancelDownload();
    // Cancelling needs some frames and real time to end the transfer and remove its file; 90
    // frames are 1.5 seconds of game time.
    Pump(90);
    EXPECT_TRUE(FilesUnder(Datasets()).empty());
    EXPECT_TRUE(FilesUnder(engine::DownloadTempFolder()).empty()) << "the partial .dat is gone";
    EXPECT_TRUE(m->downloadQueue.empty());
    EXPECT_FALSE(m->CheckDownloadComplete()) << "the completion watch ended with the cancel";
    EXPECT_TRUE(Logged("half.dat CANCELLED"));
    {
        // The flag is changed under the mutex the handler waits with, so the wake-up cannot slip
        // between its test and its sleep. The server then stops without using up the ten seconds.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
}

TEST_F(DownloadQueueTest, NamesThatWouldLeaveTheFolderAreRefusedAndAnEmptyQueueCompletesAtOnce) {
    DownloadManager* m = Manager();
    // Covers both kinds of slash, the two dot names and an empty name. The explicit length of 12
    // keeps the zero byte and what follows it; without it the string would end at "nul".
    const std::vector<std::string> names = {"../escape.xml",
                                            "nested/name.xml",
                                            "back\\slash.xml",
                                            std::string("nul\0byte.xml", 12),
                                            "..",
                                            ".",
                                            ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        m->Queue(engine::Settings::Instance().StoreUrl(), name);
        EXPECT_TRUE(m->downloadQueue.empty());
    }
    EXPECT_TRUE(LoggedError("Refusing to download '../escape.xml'"));

    // Both names of this pair are refused, so the queue stays empty and completion must come
    // within two frames instead of waiting for a download.
    m->StartDownloadDatasets("../escape");
    Pump(2);
    EXPECT_TRUE(m->CheckDownloadComplete());
    // This is where "../" from the datasets folder would lead. The folder itself must not be
    // created either, as there was nothing to store.
    EXPECT_FALSE(fs::exists(Data() / "escape.xml"));
    EXPECT_FALSE(fs::exists(Datasets()));
}

}  // namespace
}  // namespace contentapp
