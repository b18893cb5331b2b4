#pragma once
// The embedded content store: an HTTP server (cpp-httplib) on 127.0.0.1 that serves a store folder
// (assets/store by default): the content packs and their catalog, dataset pairs, the content index
// "data/data.xml", versioned content packages and media, plus the content web service's asset-data query.
//
// GET and HEAD serve files under the folder only: a path that is not a plain relative path ("..",
// a NUL, a backslash, an absolute path) or that leads out of the folder through a link is 404, as is a
// folder. Byte ranges ("Range: bytes=a-b") are honoured. POST "api/zim/zimdata.php" with the form
// "action=getassetdata&product=<label>" answers the label's asset data, read from
// "api/zim/assetdata/<label>.json" in the folder (the format is in docs/formats.md); an unknown action,
// a malformed or unknown label answers a text containing "ERROR" (with status 200, as the client reads
// the body either way).
//
// The server runs on a thread of its own; Start returns once it is listening. It serves files only.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace store {

struct StoreOptions {
    std::filesystem::path root;  // the store folder; "" → AssetsPath() + "/store"
    int port = 0;                // 0: any free port
    std::string host = "127.0.0.1";
    bool logRequests = false;  // one line per request on standard output (the serve command)
    // Where uploads are kept: never under `root`, which is served back. "" → TemporaryCachePath() +
    // "/store-uploads".
    std::filesystem::path uploadsFolder;
};

class StoreServer {
  public:
    StoreServer();
    ~StoreServer();  // stops it
    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    // False with `error` set when the folder is missing or the port cannot be bound.
    bool Start(const StoreOptions& options, std::string& error);
    void Stop();
    // Blocks until Stop() is called from another thread or RequestStop() (safe in a signal handler).
    void Wait();
    static void RequestStop();

    bool running() const { return running_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"; "" when not running.
    std::string url() const;
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& uploadsFolder() const { return uploads_; }
    // Requests answered since Start (tests use it to prove that nothing was fetched).
    std::size_t requestCount() const { return requests_; }

  private:
    void Route();

    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::filesystem::path root_;
    std::filesystem::path uploads_;
    std::string host_;
    int port_ = 0;
    bool logRequests_ = false;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> requests_{0};
};

// Default store folder: AssetsPath() + "/store".
std::filesystem::path DefaultStoreFolder();

// The port `quorrel store serve` uses by default, and the one the settings assume before a store started.
constexpr int kDefaultStorePort = 8642;

// For `quorrel play` and `quorrel demo`: when the store.url setting is empty, starts the embedded store
// on 127.0.0.1:kDefaultStorePort (any free port when that one is taken) and registers its address
// (Settings::SetEmbeddedStoreUrl). Returns the running
// server (keep it for the session), or null when a store address is set or the server could not start
// (logged; the app then uses the settings' fallback address).
std::unique_ptr<StoreServer> StartEmbeddedStoreIfNeeded(const std::filesystem::path& root = {});

// The asset-data answer for a label, as the web service gives it (for tests and the server).
std::string AssetDataAnswer(const std::filesystem::path& root, const std::string& action,
                            const std::string& product);

}  // namespace store
