// The download code against a standard server: nginx serving the demo store folder from a config of the
// test's own on a free loopback port. Skipped (with a message) where nginx is not installed.
#include <fstream>

#include "engine/net/DownloadCache.h"
#include "engine/net/FileDownloader.h"
#include "engine/storage/Files.h"
#include "tests/content/platform_content_fixture.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/Nginx.h"

namespace contenttest {
namespace {

using platform::OperationStatus;

using testsupport::FindNginx;
using testsupport::Nginx;

class ContentNginx : public ContentTest {};

TEST_F(ContentNginx, ServingTheStoreFolderItServesTheClientsToo) {
    if (FindNginx().empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it)";
    server.Stop();  // nginx is the only server here
    int port = platform::testing::FreeLoopbackPort();
    Nginx nginx;
    ASSERT_TRUE(nginx.Start(dir / "nginx", storeRoot, port, "/packs/catalog.json"))
        << "nginx did not start; see " << (dir / "nginx" / "logs" / "error.log");
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    engine::Settings::Instance().Set("store.url", base);

    // A content pack: size, download with verification, load.
    auto size = content().GetDownloadSize("qw_periodictable");
    ASSERT_TRUE(Wait(size));
    ASSERT_EQ(size->status(), OperationStatus::Succeeded) << size->error();
    EXPECT_EQ(size->result(), CatalogSize("qw_periodictable") + CatalogSize("shared_sounds"));
    auto download = content().DownloadDependencies("qw_periodictable");
    ASSERT_TRUE(Wait(download));
    ASSERT_EQ(download->status(), OperationStatus::Succeeded) << download->error();
    auto scene = content().LoadScene("qw_periodictable/PeriodicTableScene");
    ASSERT_TRUE(Wait(scene));
    EXPECT_EQ(e().scenes().activeSceneName(), "ARScene - PeriodicTable");

    // The versioned package through the download cache.
    std::string package = base + "data/android_qw_dinosaurs.data";
    auto cached = engine::DownloadCache::Download(e().net(), package, 2);
    ASSERT_TRUE(Pump([&] { return cached->isDone(); }));
    ASSERT_TRUE(cached->succeeded()) << cached->error();
    EXPECT_EQ(engine::ReadFile(cached->file()),
              engine::ReadFile(storeRoot / "data" / "android_qw_dinosaurs.data"));

    // A dataset pair through the file downloader.
    std::vector<engine::DownloadEvent> events;
    int id = engine::FileDownloader::AddCompletedListener(
        [&](const engine::DownloadEvent& ev) { events.push_back(ev); });
    {
        engine::FileDownloader downloader(e());
        fs::path datasets = dir / "data" / "datasets";
        downloader.Download(base + "Tandrel/datasets/tandrel.xml", datasets / "tandrel.xml");
        downloader.Download(base + "Tandrel/datasets/tandrel.dat", datasets / "tandrel.dat");
        downloader.Download(base + "Tandrel/datasets/missing.dat", datasets / "missing.dat");
        ASSERT_TRUE(Pump([&] { return events.size() == 3; }));
        EXPECT_EQ(engine::ReadFile(datasets / "tandrel.dat"),
                  engine::ReadFile(storeRoot / "Tandrel/datasets/tandrel.dat"));
        EXPECT_FALSE(fs::exists(datasets / "missing.dat"));
    }
    engine::FileDownloader::RemoveListener(id);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].status, engine::DownloadStatus::Completed);
    EXPECT_EQ(events[1].status, engine::DownloadStatus::Completed);
    EXPECT_EQ(events[2].status, engine::DownloadStatus::Failed);
    EXPECT_NE(events[2].error.find("404"), std::string::npos) << events[2].error;
}

}  // namespace
}  // namespace contenttest
