#include "tools/quorrel/StoreCommand.h"

#include <fmt/format.h>

#include <csignal>
#include <string>

#include "tools/store/StoreServer.h"

namespace quorrel {
namespace {

struct StoreCommandState {
    CLI::App* store = nullptr;
    CLI::App* serve = nullptr;
    std::string folder;
    int port = store::kDefaultStorePort;
};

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
}

int RunStoreCommand() {
    auto& s = State();
    if (!s.store || !*s.store) return -1;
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
    std::fflush(stdout);
    server.Wait();
    fmt::print("Stopped.\n");
    return 0;
}

}  // namespace quorrel
