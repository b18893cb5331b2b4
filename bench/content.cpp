// Hot paths of content delivery, and what the app costs before it does anything: a pack downloaded from
// nginx on loopback by the quorrel binary (one large bundle, and many small ones; throughput against the
// curl command-line tool on the same files in the same run, and peak resident memory), the start of the
// binary (time, memory, shared libraries), the download-size query of a label with 1,000 cached bundles,
// and a 100-object template loaded from a cached bundle.
//
// QUORREL_BASELINE_BIN=/path/to/an/older/quorrel adds that build's figures beside ours, in the same run.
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
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "tests/support/Nginx.h"
#include "tests/support/Ports.h"
#include "tools/store/StoreServer.h"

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

using testsupport::Nginx;

// A finished child process: its wall time from spawn to exit, its exit status and its peak resident
// memory (the kernel's count for the process, libraries and all).
struct ChildRun {
    int status = -1;
    double seconds = 0;
    double peakMB = 0;
};

ChildRun Spawn(const std::vector<std::string>& args, bool quiet = false) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // curl's progress meter for parallel transfers ignores --silent.
    if (quiet) posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    pid_t pid = 0;
    auto t0 = Clock::now();
    int spawned = ::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// The quorrel binary users run, and an older build to compare with (QUORREL_BASELINE_BIN), if given.
std::string QuorrelBinary() {
    return std::string(QUORREL_BIN_DIR) + "/quorrel";
}
std::string BaselineBinary() {
    const char* env = std::getenv("QUORREL_BASELINE_BIN");
    return env && *env && ::access(env, X_OK) == 0 ? std::string(env) : std::string();
}

// Shared libraries the dynamic loader maps when the binary starts (as ldd counts them).
int LoadedLibraries(const std::string& binary) {
    std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + binary + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    int count = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
        if (std::strstr(line, ".so")) ++count;
    ::pclose(pipe);
    return count;
}

// A pack published by nginx on loopback: `count` bundles of `size` bytes under one label, and the curl
// command that fetches the same files (catalog first) in one process, as many at a time as the app.
struct NginxPack {
    fs::path dir;
    std::string base;
    Nginx nginx;
    fs::path curlConfig;

    bool Make(int count, std::int64_t size) {
        dir = TempDir("quorrel-bench-pack");
        fs::path root = dir / "store";
        fs::create_directories(root / "bundles");
        json bundles = json::array(), assets = json::array();
        int port = testsupport::FreeLoopbackPort();
        base = "http://127.0.0.1:" + std::to_string(port) + "/";
        curlConfig = dir / "curl.config";
        std::ofstream config(curlConfig);
        config << "url = \"" << base << "catalog.json\"\noutput = \"" << (dir / "curl/catalog.json").string()
               << "\"\n";
        for (int i = 0; i < count; ++i) {
            std::string name = "pack" + std::to_string(i);
            std::string sha = WriteBundle(root / "bundles" / (name + ".zip"), size, static_cast<unsigned>(i));
            bundles.push_back(
                {{"name", name}, {"file", "bundles/" + name + ".zip"}, {"size", size}, {"sha256", sha}});
            assets.push_back({{"address", "big/" + name},
                              {"kind", "template"},
                              {"bundle", name},
                              {"path", "x.json"},
                              {"labels", {"big"}}});
            config << "url = \"" << base << "bundles/" << name << ".zip\"\noutput = \""
                   << (dir / "curl" / (name + ".zip")).string() << "\"\n";
        }
        std::ofstream(root / "catalog.json") << json{
            {"format", "quorrel-catalog"},
            {"version", 1},
            {"bundles", bundles},
            {"assets", assets}}.dump();
        return nginx.Start(dir / "nginx", root, port, "/catalog.json");
    }
    ~NginxPack() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    ChildRun Curl() {
        fs::remove_all(dir / "curl");
        fs::create_directories(dir / "curl");
        auto run =
            Spawn({"curl", "-s", "-f", "--parallel", "--parallel-max", "4", "-K", curlConfig.string()}, true);
        fs::remove_all(dir / "curl");
        return run;
    }
    ChildRun Quorrel(const std::string& binary) {
        fs::remove_all(dir / "data");
        auto run =
            Spawn({binary, "store", "fetch", "big", "--store", base, "--data", (dir / "data").string()});
        fs::remove_all(dir / "data");
        return run;
    }
};

// The middle value: one round disturbed by the rest of a shared machine does not move it.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A whole label downloaded by `quorrel store fetch` (a new process: start, catalog read, download,
// verification, cache) beside curl fetching the same files in one process, in turn, in the same run.
// vs_curl is our throughput over curl's (above 1: faster than curl), the median of the rounds.
void PackDownload(benchmark::State& state, int count, std::int64_t size) {
    NginxPack pack;
    if (!pack.Make(count, size)) {
        state.SkipWithError("nginx is not installed or did not start");
        return;
    }
    const std::string ours = QuorrelBinary(), baseline = BaselineBinary();
    std::vector<double> ratios, baselineRatios;
    double peak = 0, baselinePeak = 0;
    for (auto _ : state) {
        ChildRun curl = pack.Curl();
        ChildRun run = pack.Quorrel(ours);
        if (curl.status != 0 || run.status != 0) {
            state.SkipWithError(curl.status != 0 ? "curl failed" : "quorrel store fetch failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        ratios.push_back(curl.seconds / run.seconds);
        peak = std::max(peak, run.peakMB);
        if (!baseline.empty()) {
            ChildRun old = pack.Quorrel(baseline);
            if (old.status == 0) {
                baselineRatios.push_back(curl.seconds / old.seconds);
                baselinePeak = std::max(baselinePeak, old.peakMB);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * count * size);
    if (!ratios.empty()) {
        state.counters["vs_curl"] = Median(ratios);
        state.counters["peak_rss_MB"] = peak;
        if (!baseline.empty()) {
            state.counters["baseline_vs_curl"] = Median(baselineRatios);
            state.counters["baseline_peak_rss_MB"] = baselinePeak;
        }
    }
}

void BM_PackDownload_OneBundleOf256MB(benchmark::State& state) {
    PackDownload(state, 1, std::int64_t(256) << 20);
}
void BM_PackDownload_256BundlesOf1MB(benchmark::State& state) {
    PackDownload(state, 256, std::int64_t(1) << 20);
}
BENCHMARK(BM_PackDownload_OneBundleOf256MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PackDownload_256BundlesOf1MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// How fast the app starts and how much it maps before any work: `quorrel --help`, and a session that
// runs a one-line script and quits. Counters: shared libraries loaded at start, peak resident memory.
void Start(benchmark::State& state, const std::vector<std::string>& args) {
    fs::path dir = TempDir("quorrel-bench-start");
    std::ofstream(dir / "trivial.play") << "expect scene StartScene\nquit\n";
    auto argsFor = [&](const std::string& binary) {
        std::vector<std::string> all = {binary};
        for (const auto& a : args)
            all.push_back(a == "SCRIPT" ? (dir / "trivial.play").string()
                          : a == "DATA" ? (dir / "data").string()
                                        : a);
        return all;
    };
    const std::string ours = QuorrelBinary(), baseline = BaselineBinary();
    double peak = 0, baselineSeconds = 0, baselinePeak = 0;
    for (auto _ : state) {
        ChildRun run = Spawn(argsFor(ours));
        if (run.status != 0) {
            state.SkipWithError("quorrel failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMB);
        if (!baseline.empty()) {
            ChildRun old = Spawn(argsFor(baseline));
            baselineSeconds += old.seconds;
            baselinePeak = std::max(baselinePeak, old.peakMB);
        }
    }
    state.counters["peak_rss_MB"] = peak;
    state.counters["libraries"] = LoadedLibraries(ours);
    if (!baseline.empty() && state.iterations() > 0) {
        state.counters["baseline_ms"] = 1000 * baselineSeconds / double(state.iterations());
        state.counters["baseline_peak_rss_MB"] = baselinePeak;
        state.counters["baseline_libraries"] = LoadedLibraries(baseline);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_StartHelp(benchmark::State& state) {
    Start(state, {"--help"});
}
void BM_StartPlayTrivialScript(benchmark::State& state) {
    Start(state, {"play", "--script", "SCRIPT", "--data", "DATA"});
}
BENCHMARK(BM_StartHelp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartPlayTrivialScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
