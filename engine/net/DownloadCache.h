#pragma once
// The versioned download cache: a downloaded file kept under its address and an integer version, so that
// a later run asking for the same address at the same version takes it from disk instead of the network.
//
// Layout, under Root() (persistent data folder + "/DownloadCache"): one folder per address, named by the
// SHA-256 of the address, holding "<version>.data" and "address" (the address as text, for people).
// A download streams to DownloadTempFolder() and is renamed to "<version>.data" only when it is complete,
// so a broken connection, a cancel or a crash never leaves a half file that reads as cached. After a
// successful download the older versions of the same address are removed; a failed one leaves them.
//
// Everything is on the main thread; completion callbacks come from Net::Poll (the engine's input phase).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Net;
class WebRequest;

// Where every download of the app streams before it is renamed into place: persistent data folder +
// "/.downloading". Deliberately outside "/content/" and "/datasets", whose files are read by name.
// Made when missing; "" (logged) when it cannot be made. Temporary files are named "<pid>-<n>-...": the
// first call in a process removes those of processes that are gone (a crash leaves them behind).
std::filesystem::path DownloadTempFolder();

// SHA-256 as 64 lower-case hex digits (OpenSSL EVP). The file version streams, so size does not matter;
// nullopt with `error` set when the file cannot be read.
std::string Sha256Hex(std::string_view data);
std::optional<std::string> Sha256OfFile(const std::filesystem::path& file, std::string& error);

// One DownloadCache::Download: poll it each frame or give it a callback.
class CacheDownload {
  public:
    bool isDone() const { return done_; }
    bool succeeded() const { return done_ && error_.empty(); }
    // 0..1 while downloading; 1 when done (also when taken from the cache).
    float progress() const;
    std::uint64_t downloadedBytes() const;
    const std::string& error() const { return error_; }  // "" unless it failed
    bool fromCache() const { return fromCache_; }
    // The cached file; empty unless succeeded.
    const std::filesystem::path& file() const { return file_; }
    const std::string& url() const { return url_; }
    int version() const { return version_; }

    // Called once when done, on the main thread. Set after the download is already done, it runs at once.
    void OnCompleted(std::function<void(CacheDownload&)> callback);
    // Stops a running download; it ends as failed ("Download aborted") and nothing is cached.
    void Abort();

  private:
    friend class DownloadCache;
    void Finish(std::string error);

    std::string url_;
    int version_ = 0;
    std::filesystem::path file_, target_, temp_;
    std::shared_ptr<WebRequest> request_;
    std::function<void(CacheDownload&)> callback_;
    std::string error_;
    bool done_ = false;
    bool fromCache_ = false;
};

class DownloadCache {
  public:
    // Whether the cache can be used: its folder exists or could be made (logged when not).
    static bool ready();
    static bool IsVersionCached(const std::string& url, int version);
    // The cached file of an address at a version, when there is one.
    static std::optional<std::filesystem::path> CachedFile(const std::string& url, int version);
    // Takes the file from the cache when it is there at that version (done at once), else downloads it.
    // Never null. A failed download (network, HTTP status >= 400, disk) is reported with its error text.
    static std::shared_ptr<CacheDownload> Download(Net& net, const std::string& url, int version);
    // Empties the whole cache; false (logged) when something could not be removed.
    static bool ClearCache();
    // Removes one address (all versions).
    static bool ClearCache(const std::string& url);

    static std::filesystem::path Root();
};

}  // namespace engine
