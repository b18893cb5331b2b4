// The download code against a standard server: nginx serving the demo store folder from a config of the
// test's own on a free loopback port. Skipped (with a message) where nginx is not installed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "engine/net/DownloadCache.h"
#include "engine/net/FileDownloader.h"
#include "engine/storage/Files.h"
#include "tests/content/platform_content_fixture.h"
#include "tests/platform/PlatformTestSupport.h"

extern char** environ;

namespace contenttest {
namespace {

using platform::OperationStatus;

fs::path FindNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

// One nginx master process in the foreground, serving `root` on 127.0.0.1:`port` until destroyed.
class Nginx {
  public:
    bool Start(const fs::path& binary, const fs::path& prefix, const fs::path& root, int port) {
        fs::create_directories(prefix / "logs");
        fs::create_directories(prefix / "tmp");
        std::ofstream conf(prefix / "nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << (prefix / "nginx.pid").string() << ";\n"
             << "error_log " << (prefix / "logs" / "error.log").string() << " warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  sendfile on;\n"
             << "  client_body_temp_path " << (prefix / "tmp").string() << ";\n"
             << "  proxy_temp_path " << (prefix / "tmp").string() << ";\n"
             << "  fastcgi_temp_path " << (prefix / "tmp").string() << ";\n"
             << "  uwsgi_temp_path " << (prefix / "tmp").string() << ";\n"
             << "  scgi_temp_path " << (prefix / "tmp").string() << ";\n"
             << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root.string()
             << ";\n  }\n}\n";
        conf.close();
        std::string bin = binary.string(), prefixArg = prefix.string() + "/",
                    confArg = (prefix / "nginx.conf").string();
        std::vector<char*> argv = {bin.data(),       const_cast<char*>("-p"),
                                   prefixArg.data(), const_cast<char*>("-c"),
                                   confArg.data(),   nullptr};
        if (::posix_spawn(&pid_, bin.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
            return false;
        }
        // Ready once it answers.
        for (int i = 0; i < 500; ++i) {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(1);
            client.set_read_timeout(1);
            if (auto res = client.Get("/packs/catalog.json"); res && res->status == 200) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    ~Nginx() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGQUIT);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }

  private:
    pid_t pid_ = 0;
};

class ContentNginx : public ContentTest {};

TEST_F(ContentNginx, ServingTheStoreFolderItServesTheClientsToo) {
    fs::path binary = FindNginx();
    if (binary.empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it)";
    server.Stop();  // nginx is the only server here
    int port = platform::testing::ClosedPort();
    Nginx nginx;
    ASSERT_TRUE(nginx.Start(binary, dir / "nginx", storeRoot, port))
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
