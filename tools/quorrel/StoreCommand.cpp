/*
 * Registers a `store` command with two subcommands and runs whichever was parsed: one serves a
 * folder until a signal arrives, the other downloads a label's packs and reports the speed.
 * AddStoreCommand binds the options to one static state, parsing fills it, and RunStoreCommand
 * then reads it, so the calls must come in that order. The download goes through the engine's own
 * content system, with this code driving the frames.
 */
#include "tools/quorrel/StoreCommand.h"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <string>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/net/Net.h"
#include "engine/storage/Paths.h"
#include "platform/content/ContentSystem.h"
#include "tools/quorrel/Session.h"
#include "tools/store/StoreServer.h"

namespace quorrel {
namespace {

struct StoreCommandState {
    CLI::App* store = nullptr;
    CLI::App* serve = nullptr;
    CLI::App* fetch = nullptr;
    std::string folder;
    int port = store::kDefaultStorePort;
    std::string label;
    std::string storeUrl;
    std::string dataFolder;
    std::string settingsFile;
};

// CLI11 keeps references to the bound fields and writes them during parsing, after AddStoreCommand
// has returned, so the state needs static lifetime.
StoreCommandState& State() {
    static StoreCommandState state;
    return state;
}

void OnSignal(int) {
    store::StoreServer::RequestStop();
}

}  // namespace

void AddStoreCommand(CLI::App& app) {
    auto& s = State();
    s.store = app.add_subcommand("store", "The embedded content store");
    s.store->require_subcommand(1);
    s.serve = s.store->add_subcommand("serve", "Serve a store folder on 127.0.0.1 until interrupted");
    s.serve->add_option("DIR", s.folder, "Store folder (default: the built-in demo store)");
    s.serve->add_option("--port", s.port, "Port to listen on; 0 picks a free one")
        ->default_val(store::kDefaultStorePort)
        ->check(CLI::Range(0, 65535));
    s.fetch = s.store->add_subcommand(
        "fetch", "Download a label's content packs into the data folder as the app does, and time it");
    s.fetch->add_option("LABEL", s.label, "Label or address whose bundles to download")->required();
    s.fetch->add_option("--store", s.storeUrl, "Content host (default: the contentPacks.url setting)");
    s.fetch->add_option("--data", s.dataFolder, "Data folder (default: the user's Quorrel data folder)");
    s.fetch->add_option("--settings", s.settingsFile, "Settings file");
}

namespace {

// The download runs in the app's own frame loop, paced at its frame rate: the catalog is read, then
// every missing bundle is fetched, verified and cached, all on frames as the app gives them.
int Fetch(const StoreCommandState& s) {
    std::string error = engine::Settings::Instance().Load(s.settingsFile, !s.settingsFile.empty());
    if (!error.empty()) {
        fmt::print(stderr, "quorrel store fetch: {}\n", error);
        return 2;
    }
    if (!s.dataFolder.empty()) engine::Paths::SetPersistentDataPath(s.dataFolder);
    if (!engine::Paths::EnsureFolder(engine::Paths::PersistentDataPath())) {
        fmt::print(stderr, "quorrel store fetch: cannot use the data folder {}\n",
                   engine::Paths::PersistentDataPath());
        return 2;
    }
    // Set after Load so that the option overrides the file. A value ending in "/packs" becomes
    // "/packs/"; the emptiness check also keeps back() valid.
    if (!s.storeUrl.empty()) {
        std::string host = s.storeUrl;
        if (host.back() != '/') host += '/';
        engine::Settings::Instance().Set("contentPacks.url", host);
    }
    using Clock = std::chrono::steady_clock;
    // The clock starts before the engine is built, so the reported time includes its setup.
    const auto start = Clock::now();
    engine::Engine engine;
    auto& content = platform::ContentSystem::Of(engine);
    auto download = content.DownloadDependencies(s.label);
    // Cast to whole clock ticks so that frameStart + frame keeps the clock's own time type; one
    // frame is about 16.7 ms.
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Session::kFrameTime));
    auto frameStart = Clock::now();
    std::int64_t frames = 0;
    while (!download->isDone()) {
        // Between frames the app waits on the network, as the terminal front end does.
        engine.net().Wait(std::chrono::duration<double>(frameStart + frame - Clock::now()).count());
        auto now = Clock::now();
        // The step is the measured time since the last frame began, capped at 0.1 s: a 250 ms
        // stall advances the engine by only 100 ms.
        engine.Frame(std::min(std::chrono::duration<float>(now - frameStart).count(), 0.1f));
        frameStart = now;
        ++frames;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Exit code 1 means the download itself failed; 2 is kept for setup errors before it starts.
    if (download->failed()) {
        fmt::print(stderr, "quorrel store fetch {}: {}\n", s.label, download->error());
        return 1;
    }
    std::int64_t bytes = download->totalBytes();
    fmt::print("Fetched {}: {} bytes in {:.3f} s over {} frames ({:.1f} MB/s)\n", s.label, bytes, seconds,
               frames, seconds > 0 ? double(bytes) / seconds / 1e6 : 0.0);
    return 0;
}

}  // namespace

// Returns -1 when `store` was not registered or not chosen, otherwise the exit code. The null test
// must come before the dereference, which asks CLI11 whether the subcommand was parsed.
int RunStoreCommand() {
    auto& s = State();
    if (!s.store || !*s.store) return -1;
    if (*s.fetch) return Fetch(s);
    if (!*s.serve) return 2;
    store::StoreServer server;
    store::StoreOptions options;
    options.root = s.folder;
    options.port = s.port;
    options.logRequests = true;
    std::string error;
    if (!server.Start(options, error)) {
        fmt::print(stderr, "quorrel store serve: {}\n", error);
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    fmt::print("Serving {} at {} (Ctrl-C stops)\n", server.root().string(), server.url());
    // Piped output is buffered, so without the flush a reader might not see the address while Wait
    // blocks.
    std::fflush(stdout);
    server.Wait();
    fmt::print("Stopped.\n");
    return 0;
}

}  // namespace quorrel
