/*
 * Serves a file from disk when the requested version is there and otherwise fetches it over the
 * network. DownloadCache::Download returns a CacheDownload in every case; cache hits and early
 * failures are already finished when it returns. A network download writes to a temporary file,
 * and the request's completion handler moves it into place, prunes lower versions and ends the
 * operation through Finish. The files on disk are the only index: lookups rebuild the path from
 * the address hash and version.
 */
#include "engine/net/DownloadCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <set>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDataSuffix = ".data";

struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

// Writes the high four bits first, so the byte 0xAF becomes "af".
std::string Hex(const unsigned char* digest, unsigned length) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The hash turns an address of any length, slashes included, into one folder name of fixed length.
fs::path FolderOf(const std::string& url) {
    return DownloadCache::Root() / Sha256Hex(url);
}

fs::path FileOf(const std::string& url, int version) {
    return FolderOf(url) / (std::to_string(version) + kDataSuffix);
}

// "<n>.data" → n; anything else is not a cached version.
std::optional<int> VersionOf(const fs::path& file) {
    std::string name = file.filename().string();
    if (!name.ends_with(kDataSuffix)) return std::nullopt;
    std::string_view digits(name.data(), name.size() - std::strlen(kDataSuffix));
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole name before the suffix: "12.data" gives 12, while "12x.data"
    // and ".data" are rejected.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

// Only lower numbers go. After storing version 5, versions 3 and 4 are removed but a cached 7
// stays, as does the "address" file.
void RemoveOlderVersions(const std::string& url, int version) {
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(url), ec), end; !ec && it != end; it.increment(ec)) {
        auto v = VersionOf(it->path());
        if (!v || *v >= version) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
        if (removeError)
            Log::Warningf("Download cache: could not remove the old version {} of {}: {}", *v, url,
                          removeError.message());
    }
}

// Temporary names start with the pid of the process writing them ("<pid>-<n>-..."). A file of a process
// that is gone is a leftover; one without a pid is removed once it is a day old.
void SweepLeftovers(const fs::path& folder) {
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        int pid = 0;
        auto [stop, parsed] = std::from_chars(name.data(), name.data() + name.size(), pid);
        bool stale;
        // Reading *stop is valid even when the digits reach the end of the name, because a
        // std::string ends in a zero character. The pid must be positive since kill treats zero
        // and negative values as process groups.
        if (parsed == std::errc() && stop != name.data() && *stop == '-' && pid > 0) {
            // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone
            // means it is gone; a permission error means it is running under another user, so its
            // file is kept.
            stale = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
        } else {
            std::error_code timeError;
            auto written = fs::last_write_time(it->path(), timeError);
            // If the time cannot be read, the file is kept.
            stale = !timeError && now - written > std::chrono::hours(24);
        }
        if (!stale) continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (!removeError) Log::Infof("Downloads: removed {}, left over from an earlier run", name);
    }
}

}  // namespace

fs::path DownloadTempFolder() {
    fs::path folder = fs::path(Paths::PersistentDataPath()) / ".downloading";
    if (!Paths::EnsureFolder(folder)) return {};
    // Once per folder and process: what runs that ended without cleaning up (a crash, a kill) left behind.
    static std::set<std::string> swept;
    // insert reports true only the first time a folder is seen, which limits the sweep to one per
    // folder.
    if (swept.insert(folder.string()).second) SweepLeftovers(folder);
    return folder;
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        Log::Error("SHA-256: OpenSSL could not compute a digest");
        return {};
    }
    return Hex(digest, length);
}

// Reads in pieces of 1 MiB, so memory use does not grow with the file. Every exit after the open
// closes the descriptor, and DigestContext frees the hash state.
std::optional<std::string> Sha256OfFile(const fs::path& file, std::string& error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("cannot read {}: {}", file.string(), std::strerror(errno));
        return std::nullopt;
    }
    DigestContext digest;
    bool ok = digest.ctx && EVP_DigestInit_ex(digest.ctx, EVP_sha256(), nullptr) == 1;
    std::vector<char> buffer(1 << 20);
    while (ok) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before any data arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is built before close, which may overwrite errno.
            error = fmt::format("cannot read {}: {}", file.string(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        ok = EVP_DigestUpdate(digest.ctx, buffer.data(), static_cast<std::size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // Covers a missing context, a failed start or update, and a failed final step with one
    // message.
    if (!ok || EVP_DigestFinal_ex(digest.ctx, out, &length) != 1) {
        error = fmt::format("cannot compute the SHA-256 of {}", file.string());
        return std::nullopt;
    }
    return Hex(out, length);
}

float CacheDownload::progress() const {
    // Done counts as 1 for a failed download too, so use succeeded() to tell the outcome.
    if (done_) return 1.0f;
    return request_ ? request_->DownloadProgress() : 0.0f;
}

std::uint64_t CacheDownload::downloadedBytes() const {
    return request_ ? request_->DownloadedBytes() : 0;
}

// There is one callback slot: before completion, a second call replaces the first callback. An
// empty function is ignored and leaves the slot as it was.
void CacheDownload::OnCompleted(std::function<void(CacheDownload&)> callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
        return;
    }
    callback_ = std::move(callback);
}

// Does not finish the operation itself. The end is reported through the request's completion
// handler in Download, which translates the abort text.
void CacheDownload::Abort() {
    if (!done_ && request_) request_->Abort();
}

// The single way to end an operation; later calls do nothing. An empty error means success, so
// file_ must be set beforehand, and a failure clears it.
void CacheDownload::Finish(std::string error) {
    if (done_) return;
    done_ = true;
    error_ = std::move(error);
    if (!error_.empty()) file_.clear();
    // done_ and the result are already set, so the callback sees the final state. Emptying the
    // slot first ensures one call and releases whatever the callback captured once it returns.
    if (auto callback = std::exchange(callback_, nullptr)) callback(*this);
}

fs::path DownloadCache::Root() {
    return fs::path(Paths::PersistentDataPath()) / "DownloadCache";
}

bool DownloadCache::ready() {
    return Paths::EnsureFolder(Root());
}

bool DownloadCache::IsVersionCached(const std::string& url, int version) {
    return CachedFile(url, version).has_value();
}

std::optional<fs::path> DownloadCache::CachedFile(const std::string& url, int version) {
    if (url.empty()) return std::nullopt;
    fs::path file = FileOf(url, version);
    std::error_code ec;
    // The error code version reports a missing file as false instead of throwing, and a folder of
    // that name does not count.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

// Keep the returned pointer until the operation is done: the completion handler holds only a weak
// reference and stores nothing once the operation is gone.
std::shared_ptr<CacheDownload> DownloadCache::Download(Net& net, const std::string& url, int version) {
    static std::atomic<unsigned> counter{0};
    auto op = std::make_shared<CacheDownload>();
    op->url_ = url;
    op->version_ = version;
    if (url.empty()) {
        op->Finish("Download cache: no address to download");
        Log::Error(op->error_);
        return op;
    }
    // No request exists on this path. Finish runs before the caller can attach a callback, and
    // OnCompleted then calls it at once.
    if (auto cached = CachedFile(url, version)) {
        op->file_ = *cached;
        op->fromCache_ = true;
        op->Finish("");
        return op;
    }
    fs::path temp = DownloadTempFolder();
    if (temp.empty() || !ready()) {
        op->Finish(fmt::format("Download cache: no folder to download {} into", url));
        return op;
    }
    op->target_ = FileOf(url, version);
    // The leading pid is what SweepLeftovers looks for, and the counter separates two downloads of
    // the same address and version. Process 412 might write "412-0-cache-", 16 hash digits and
    // "-v3".
    op->temp_ = temp / fmt::format("{}-{}-cache-{}-v{}", ::getpid(), counter++, Sha256Hex(url).substr(0, 16),
                                   version);
    op->request_ = WebRequest::Get(url);
    op->request_->SetDownloadFile(op->temp_);
    // The operation owns the request and the request owns this handler, so a shared pointer here
    // would form a cycle that never frees either.
    std::weak_ptr<CacheDownload> weak = op;
    op->request_->on_complete = [weak](WebRequest& request) {
        // The locked pointer keeps the operation alive to the end of the handler, even if the
        // callback drops the caller's last reference.
        auto self = weak.lock();
        if (!self) return;
        std::error_code ec;
        if (request.Result() != WebResult::Success) {
            fs::remove(self->temp_, ec);
            self->Finish(request.Error() == "Request aborted" ? "Download aborted" : request.Error());
            return;
        }
        fs::create_directories(self->target_.parent_path(), ec);
        // Both paths lie under the persistent data folder. The rename swaps the complete file in
        // as one step and replaces an existing file of the same version.
        if (!ec) fs::rename(self->temp_, self->target_, ec);
        if (ec) {
            // A separate code keeps the original failure in ec for the message below.
            std::error_code ignored;
            fs::remove(self->temp_, ignored);
            std::string error =
                fmt::format("Download cache: could not store {}: {}", self->url_, ec.message());
            Log::Error(error);
            self->Finish(std::move(error));
            return;
        }
        // Only for people looking into the folder; the cache itself never reads it back.
        WriteFileAtomic(self->target_.parent_path() / "address", self->url_ + "\n");
        RemoveOlderVersions(self->url_, self->version_);
        // Set before Finish, whose callback may read file() straight away.
        self->file_ = self->target_;
        self->Finish("");
    };
    op->request_->Send(net);
    return op;
}

bool DownloadCache::ClearCache() {
    std::error_code ec;
    fs::path root = Root();
    // A cache that was never made counts as cleared.
    if (!fs::exists(root, ec)) return true;
    fs::remove_all(root, ec);
    if (ec) {
        Log::Errorf("Download cache: could not clear {}: {}", root.string(), ec.message());
        return false;
    }
    // The root is made again, so true also means the empty folder is ready for use.
    return Paths::EnsureFolder(root);
}

bool DownloadCache::ClearCache(const std::string& url) {
    std::error_code ec;
    // Removing a folder that does not exist is not an error, so an address that was never cached
    // returns true.
    fs::remove_all(FolderOf(url), ec);
    if (ec) {
        Log::Errorf("Download cache: could not remove {}: {}", url, ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
