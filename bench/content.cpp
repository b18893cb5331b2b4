// Hot paths of content delivery: a large pack downloaded from nginx on loopback (throughput against the
// curl command-line tool on the same files in the same run, and peak resident memory), the download-size
// query of a label with 1,000 cached bundles, and a 100-object template loaded from a cached bundle.
//
// Each benchmark builds its own store in a temporary folder and removes it afterwards.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"
#include "platform/content/ContentSystem.h"
#include "tools/store/StoreServer.h"
#include "tests/support/Nginx.h"
#include "tests/support/Ports.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

fs::path TempDir(const char* stem) {
    std::string name = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
}

// Writes `size` bytes of a repeating pattern in 1 MB pieces (so the benchmark itself stays small) and
// returns their SHA-256.
std::string WriteBundle(const fs::path& file, std::int64_t size, unsigned seed) {
    std::vector<char> piece(1 << 20);
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((i * 131 + seed * 7) >> 3);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::ofstream out(file, std::ios::binary);
    for (std::int64_t left = size; left > 0;) {
        auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, piece.size()));
        out.write(piece.data(), static_cast<std::streamsize>(n));
        EVP_DigestUpdate(ctx, piece.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) (text += hex[digest[i] >> 4]) += hex[digest[i] & 15];
    return text;
}

// Peak resident memory since the last reset, in MB (Linux: VmHWM, reset through clear_refs).
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

using testsupport::Nginx;

int RunCurl(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string bin = "curl";
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Drives the engine as fast as frames go until `done`.
template <typename Op>
bool Drive(engine::Engine& engine, const std::shared_ptr<Op>& op, double seconds = 120) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!op->isDone()) {
        if (Clock::now() > end) return false;
        engine.Frame(1.0f / 60.0f);
    }
    return true;
}

void BM_PackDownloadFromNginx(benchmark::State& state) {
    const std::int64_t kBundle = 16 << 20;
    const int kBundles = 16;  // 256 MB
    fs::path dir = TempDir("quorrel-bench-pack");
    fs::path root = dir / "store";
    fs::create_directories(root / "bundles");
    json bundles = json::array(), assets = json::array();
    std::vector<std::string> curlArgs = {"-s", "-f"};
    int port = testsupport::FreeLoopbackPort();
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    for (int i = 0; i < kBundles; ++i) {
        std::string name = "big" + std::to_string(i);
        std::string sha = WriteBundle(root / "bundles" / (name + ".zip"), kBundle, static_cast<unsigned>(i));
        bundles.push_back(
            {{"name", name}, {"file", "bundles/" + name + ".zip"}, {"size", kBundle}, {"sha256", sha}});
        assets.push_back({{"address", "big/" + name},
                          {"kind", "template"},
                          {"bundle", name},
                          {"path", "x.json"},
                          {"labels", {"big"}}});
        curlArgs.push_back("-o");
        curlArgs.push_back((dir / "curl" / (name + ".zip")).string());
        curlArgs.push_back(base + "bundles/" + name + ".zip");
    }
    std::ofstream(root / "catalog.json") << json{
        {"format", "quorrel-catalog"},
        {"version", 1},
        {"bundles", bundles},
        {"assets", assets}}.dump();
    Nginx nginx;
    if (!nginx.Start(dir / "nginx", root, port, "/catalog.json")) {
        state.SkipWithError("nginx is not installed or did not start");
        fs::remove_all(dir);
        return;
    }
    engine::Settings::Reset();
    engine::Paths::SetPersistentDataPath((dir / "data").string());
    engine::Settings::Instance().Set("contentPacks.url", base);

    double ratioSum = 0, peakMax = 0;
    int rounds = 0;
    for (auto _ : state) {
        fs::remove_all(dir / "curl");
        fs::create_directories(dir / "curl");
        auto c0 = Clock::now();
        int curlStatus = RunCurl(curlArgs);
        double curlSeconds = std::chrono::duration<double>(Clock::now() - c0).count();
        if (curlStatus != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        fs::remove_all(dir / "curl");

        engine::Engine engine;
        auto& content = platform::ContentSystem::Of(engine);
        auto size = content.GetDownloadSize("big");  // reads the catalog first, outside the timing
        Drive(engine, size);
        content.ClearDependencyCache("big");
        ResetPeakMemory();
        auto t0 = Clock::now();
        auto download = content.DownloadDependencies("big");
        bool ended = Drive(engine, download);
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!ended || download->failed()) {
            state.SkipWithError(("download failed: " + download->error()).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        peakMax = std::max(peakMax, PeakMemoryMB());
        ratioSum += curlSeconds / seconds;
        ++rounds;
        content.ClearDependencyCache("big");
    }
    state.SetBytesProcessed(state.iterations() * kBundle * kBundles);
    if (rounds) {
        state.counters["vs_curl"] = ratioSum / rounds;
        state.counters["peak_rss_MB"] = peakMax;
    }
    engine::Paths::ResetOverrides();
    engine::Settings::Reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_PackDownloadFromNginx)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);

// A store with one label of `count` bundles (and, when asked, a template of `objects` objects in the
// first), served by the embedded store; every bundle already in the local cache.
struct CachedStore {
    fs::path dir;
    store::StoreServer server;
    std::unique_ptr<engine::Engine> engine;
    platform::ContentSystem* content = nullptr;

    bool Make(int count, int objects) {
        dir = TempDir("quorrel-bench-cached");
        fs::create_directories(dir / "store" / "bundles");
        json bundles = json::array(), assets = json::array();
        for (int i = 0; i < count; ++i) {
            std::string name = "b" + std::to_string(i);
            fs::path file = dir / "store" / "bundles" / (name + ".zip");
            if (i == 0 && objects > 0) {
                json children = json::array();
                for (int k = 1; k < objects; ++k)
                    children.push_back(
                        {{"name", "Part" + std::to_string(k)},
                         {"position", {k, 0, 0}},
                         {"components", {{{"type", "Text"}, {"text", "part " + std::to_string(k)}}}}});
                json templ = {{"objects",
                               {{{"name", "Model"},
                                 {"components", {{{"type", "Animator"}, {"states", {"Idle"}}}}},
                                 {"children", children}}}}};
                static std::string text;
                text = templ.dump(1);
                int code = 0;
                zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
                zip_source_t* source = zip ? zip_source_buffer(zip, text.data(), text.size(), 0) : nullptr;
                if (!source || zip_file_add(zip, "model.template.json", source, ZIP_FL_OVERWRITE) < 0 ||
                    zip_close(zip) != 0)
                    return false;
            } else {
                std::ofstream(file) << "x";
            }
            std::string error;
            auto sha = engine::Sha256OfFile(file, error);
            bundles.push_back({{"name", name},
                               {"file", "bundles/" + name + ".zip"},
                               {"size", static_cast<std::int64_t>(fs::file_size(file))},
                               {"sha256", *sha}});
            assets.push_back({{"address", i == 0 ? "label/Model" : "label/" + name},
                              {"kind", "template"},
                              {"bundle", name},
                              {"path", "model.template.json"},
                              {"labels", {"label"}}});
        }
        std::ofstream(dir / "store" / "catalog.json") << json{
            {"format", "quorrel-catalog"},
            {"version", 1},
            {"bundles", bundles},
            {"assets", assets}}.dump();
        store::StoreOptions options;
        options.root = dir / "store";
        std::string error;
        if (!server.Start(options, error)) return false;
        engine::Settings::Reset();
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Settings::Instance().Set("contentPacks.url", server.url());
        engine::RegisterEngineComponents();
        engine = std::make_unique<engine::Engine>();
        content = &platform::ContentSystem::Of(*engine);
        auto download = content->DownloadDependencies("label");
        return Drive(*engine, download) && !download->failed();
    }
    ~CachedStore() {
        engine.reset();
        server.Stop();
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_DownloadSizeOf1000CachedBundles(benchmark::State& state) {
    CachedStore store;
    if (!store.Make(1000, 0)) {
        state.SkipWithError("could not build the store");
        return;
    }
    for (auto _ : state) {
        auto size = store.content->GetDownloadSize("label");
        Drive(*store.engine, size);
        if (size->result() != 0) state.SkipWithError("not all cached");
    }
}
BENCHMARK(BM_DownloadSizeOf1000CachedBundles)->Unit(benchmark::kMicrosecond)->Repetitions(3);

void BM_LoadTemplateOf100ObjectsFromACachedBundle(benchmark::State& state) {
    CachedStore store;
    if (!store.Make(1, 100)) {
        state.SkipWithError("could not build the store");
        return;
    }
    for (auto _ : state) {
        auto load = store.content->LoadTemplate("label/Model");
        Drive(*store.engine, load);
        if (load->failed()) {
            state.SkipWithError(load->error().c_str());
            break;
        }
        store.content->Release(*load);  // the next load reads the bundle again
    }
}
BENCHMARK(BM_LoadTemplateOf100ObjectsFromACachedBundle)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
