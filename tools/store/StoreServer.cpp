/*
 * Serves a folder of content over HTTP from a background thread, answers label queries from JSON
 * files in it and stores uploads. Start resolves the folder, has Route register the handlers,
 * binds the port and only then starts the thread; Stop ends the listening, joins the thread and
 * drops the server. The handlers work on copies of the paths, while the logger counts requests
 * through the StoreServer object, which must therefore outlive the thread. RequestStop only sets a
 * flag shared by the whole process; Wait polls it and does the actual stopping.
 */
#include "tools/store/StoreServer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace store {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAssetDataPath = "/api/zim/zimdata.php";
constexpr const char* kUploadPath = "/upload";            // media.uploadUrl's default
constexpr const char* kAppDetailsPath = "/apps/details";  // appStore.detailsUrl's default
// 64 shifted left by 20 bits is 67,108,864 bytes; an upload of exactly that size is still
// accepted.
constexpr std::size_t kMaxUpload = 64u << 20;

// Works in one pass over the input, so the ampersands it adds are not escaped again. Single quotes
// pass unchanged: use the result in element text or double-quoted attributes.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Only the last extension counts, in any letter case: "Pack.ZIP" is a zip, while "a.tar.gz" falls
// through to the general binary type.
const char* ContentTypeOf(const fs::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".json") return "application/json";
    if (ext == ".xml") return "application/xml";
    if (ext == ".zip") return "application/zip";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".wav") return "audio/wav";
    if (ext == ".png") return "image/png";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The request path (already percent-decoded by the server) as a file under `root`, or nothing. Links are
// followed only as far as they stay inside the folder.
std::optional<fs::path> FileUnder(const fs::path& root, const std::string& requestPath) {
    // Leading slashes are dropped because joining an absolute path to `root` would replace `root`
    // altogether. "/packs/a.zip" becomes "packs/a.zip", and "/" becomes empty and is refused
    // below.
    std::string_view path(requestPath);
    while (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty() || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || !engine::IsContainedRelativePath(path))
        return std::nullopt;
    std::error_code ec;
    // Resolves links and also fails for a file that does not exist, so a missing file ends here.
    fs::path file = fs::canonical(root / fs::path(path), ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters: with the root /srv/store, the file
    // /srv/store2/x differs at the third component although the text begins alike. This needs
    // `root` in canonical form, as Start provides it.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

// Accepts 1 to 64 lower-case letters, digits and underscores: "zoo_2" passes, "Zoo" and "../x" do
// not. Without dots or slashes, a label cannot name another folder.
bool IsLabel(const std::string& text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '_';
    });
}

// Shared by all servers in the process, since requests are answered on several threads and their
// log lines go to the same output.
std::mutex& PrintMutex() {
    static std::mutex m;
    return m;
}

// One flag for the process: RequestStop ends the Wait of every server, and each successful Start
// clears it.
std::atomic<bool>& StopRequested() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

fs::path DefaultStoreFolder() {
    return fs::path(engine::Paths::AssetsPath()) / "store";
}

std::string AssetDataAnswer(const fs::path& root, const std::string& action, const std::string& product) {
    if (action != "getassetdata") return "ERROR: unknown action";
    // Only a label's own characters reach the file system (and the answer).
    if (!IsLabel(product)) return "ERROR: malformed product";
    // Read anew for each query, so an edited file shows up without a restart. The label "zoo_2"
    // reads api/zim/assetdata/zoo_2.json under the root.
    auto text = engine::ReadFile(root / "api" / "zim" / "assetdata" / (product + ".json"));
    if (!text) return "ERROR: unknown product " + product;
    return *text;
}

StoreServer::StoreServer() = default;

// Destroying a std::thread that is still joinable ends the process, so the thread has to be joined
// before the members go.
StoreServer::~StoreServer() {
    Stop();
}

std::string StoreServer::url() const {
    return running_ ? fmt::format("http://{}:{}/", host_, port_) : std::string();
}

// May be called again on the same object: a running server is stopped first, and a failed bind
// leaves no thread and no server behind. StartEmbeddedStoreIfNeeded relies on this for its second
// try.
bool StoreServer::Start(const StoreOptions& options, std::string& error) {
    Stop();
    std::error_code ec;
    fs::path root = options.root.empty() ? DefaultStoreFolder() : options.root;
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec)) {
        error = fmt::format("the store folder {} does not exist", root.string());
        return false;
    }
    host_ = options.host.empty() ? "127.0.0.1" : options.host;
    logRequests_ = options.logRequests;
    uploads_ = !options.uploadsFolder.empty()
                   ? options.uploadsFolder
                   : fs::path(engine::Paths::TemporaryCachePath()) / "store-uploads";
    http_ = std::make_unique<httplib::Server>();
    // Stop() waits for connections idling between requests; keep that wait short.
    http_->set_keep_alive_timeout(1);
    // Small answers (the catalog, asset data) go out at once instead of waiting for more to send.
    http_->set_tcp_nodelay(true);
    // Without SO_REUSEPORT (the library's default sets it): a second server on a busy port must fail
    // rather than share the port with the first.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Route copies root_, uploads_ and logRequests_ into the handlers, so these must be set by
    // now; changing them later would not reach the handlers.
    Route();
    if (options.port == 0) {
        port_ = http_->bind_to_any_port(host_);
    } else {
        port_ = http_->bind_to_port(host_, options.port) ? options.port : -1;
    }
    if (port_ <= 0) {
        error = options.port == 0 ? fmt::format("cannot listen on {}", host_)
                                  : fmt::format("cannot listen on {}:{} (in use?)", host_, options.port);
        http_.reset();
        port_ = 0;
        return false;
    }
    running_ = true;
    // The count and the stop flag are reset before the thread starts, so no early request is lost
    // from the count. A flag left from an earlier stop would make Wait return at once.
    requests_ = 0;
    StopRequested() = false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Answers only once the accept loop runs; stop() before that would be lost.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StoreServer::Stop() {
    if (!http_) return;
    // The order matters: listen_after_bind returns only after stop(), so joining first would
    // block, and the thread uses http_ until it has been joined.
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
    running_ = false;
    port_ = 0;
}

void StoreServer::RequestStop() {
    StopRequested() = true;
}

// Polls because a signal handler can do little more than set a flag; a stop request is noticed
// after about 100 ms at most. Joining the thread is left to this ordinary thread.
void StoreServer::Wait() {
    while (running_ && !StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Stop();
}

void StoreServer::Route() {
    fs::path root = root_;
    bool log = logRequests_;
    // The library calls the logger for answered requests, those with an error status included, so
    // requests_ counts a 404 too.
    http_->set_logger([this, log](const httplib::Request& req, const httplib::Response& res) {
        ++requests_;
        if (!log) return;
        std::lock_guard lock(PrintMutex());
        fmt::print("{} {} {}\n", req.method, req.path, res.status);
        std::fflush(stdout);
    });

    auto serveFile = [root](const httplib::Request& req, httplib::Response& res) {
        auto file = FileUnder(root, req.path);
        if (!file) {
            res.status = 404;
            res.set_content("Not found\n", "text/plain");
            return;
        }
        // Once the content provider is set, its release callback owns the descriptor and closes it
        // whether or not the transfer succeeded. Until then, each early return has to close it
        // here.
        int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
        std::error_code ec;
        auto size = fs::file_size(*file, ec);
        if (fd < 0 || ec) {
            if (fd >= 0) ::close(fd);
            res.status = 500;
            res.set_content("Cannot read the file\n", "text/plain");
            return;
        }
        // Streamed in pieces, so a large pack never sits in memory; the server applies byte ranges.
        res.set_content_provider(
            static_cast<std::size_t>(size), ContentTypeOf(*file),
            [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Called repeatedly until the requested length is sent: with full reads, 600 KiB
                // goes out as 262,144, 262,144 and 90,112 bytes.
                char buffer[256 * 1024];
                std::size_t n = std::min(length, sizeof buffer);
                ssize_t got = ::pread(fd, buffer, n, static_cast<off_t>(offset));
                // A result of 0 means the file has become shorter than the size already announced;
                // false breaks off the transfer, as the promised length cannot be met.
                if (got <= 0) return false;
                return sink.write(buffer, static_cast<std::size_t>(got));
            },
            [fd](bool) { ::close(fd); });
    };
    // The maker's other apps, as an app store's details page would show one.
    http_->Get(kAppDetailsPath, [](const httplib::Request& req, httplib::Response& res) {
        // The id comes from the query and is put into the page twice, so it is escaped once,
        // before either use.
        const std::string id = HtmlEscaped(req.get_param_value("id"));
        res.set_content("<!doctype html><title>" + id + "</title><h1>" + id +
                            "</h1><p>An app by the maker of Quorrel.</p>\n",
                        "text/html; charset=utf-8");
    });
    // Handlers are tried in the order of registration, so this catch-all must stay after the
    // details page, which it would otherwise answer with a 404.
    http_->Get(R"(/.*)", serveFile);

    // Uploads of the media screen: kept in the uploads folder with a name of the store's choosing.
    http_->Put(kUploadPath, [uploads = uploads_](const httplib::Request& req, httplib::Response& res) {
        // Shared by all servers in the process and atomic, because uploads can arrive on several
        // threads at once. With process id 4321 the first names are 4321-0.bin and 4321-1.bin.
        static std::atomic<unsigned> counter{0};
        if (req.body.empty() || req.body.size() > kMaxUpload) {
            res.status = 400;
            res.set_content("An upload is 1 byte to 64 MiB\n", "text/plain");
            return;
        }
        const fs::path file = uploads / fmt::format("{}-{}.bin", ::getpid(), counter++);
        if (!engine::Paths::EnsureFolder(file.parent_path()) || !engine::WriteFileAtomic(file, req.body)) {
            res.status = 500;
            res.set_content("The upload could not be stored\n", "text/plain");
            return;
        }
        res.status = 201;
        res.set_content(fmt::format("Stored {} bytes as {}\n", req.body.size(), file.filename().string()),
                        "text/plain");
    });

    http_->Post(kAssetDataPath, [root](const httplib::Request& req, httplib::Response& res) {
        // A parameter missing from the form arrives as an empty string, which AssetDataAnswer
        // turns into an error text.
        std::string answer =
            AssetDataAnswer(root, req.get_param_value("action"), req.get_param_value("product"));
        res.set_content(answer,
                        answer.find("ERROR") == std::string::npos ? "application/json" : "text/plain");
    });
}

std::unique_ptr<StoreServer> StartEmbeddedStoreIfNeeded(const fs::path& root) {
    auto& settings = engine::Settings::Instance();
    if (!settings.GetString("store.url").empty()) return nullptr;
    auto server = std::make_unique<StoreServer>();
    std::string error;
    StoreOptions options;
    options.root = root;
    // The usual port first, so that addresses cached from the store stay the same from one run to the next.
    options.port = kDefaultStorePort;
    // In-process, the store keeps what the app uploads beside the app's own data of this run.
    options.uploadsFolder = fs::path(engine::Paths::PersistentDataPath()) / "store-uploads";
    // Port 0 serves both as "any free port" and as the mark that the first try failed. After a
    // success the port is still kDefaultStorePort, so the second Start is skipped; if both fail,
    // the logged error is that of the second.
    if (!server->Start(options, error)) options.port = 0;
    if (options.port == 0 && !server->Start(options, error)) {
        engine::Log::Errorf("The embedded content store did not start: {}", error);
        return nullptr;
    }
    // Registered only after a successful Start, since url() is empty until then and the port may
    // differ from the usual one.
    settings.SetEmbeddedStoreUrl(server->url());
    engine::Log::Infof("Embedded content store: {} serving {}", server->url(), server->root().string());
    return server;
}

}  // namespace store
