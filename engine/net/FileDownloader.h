#pragma once
// The file downloader: a queue of (address, local path) downloads fetched one at a time in the order
// given, with class-wide completion and progress events that every listener receives for every
// downloader's files (as the components that use it expect).
//
// Each file streams to a temporary file in DownloadTempFolder() and is renamed to its local path only
// when it is complete: a failure, a cancel or a crash never leaves a truncated file under the final name,
// and an older file already at that path stays as it was until the new one replaces it.
//
// Events are delivered on the main thread: completions from Net::Poll, progress from the engine's input
// phase (at most once per frame per running file, and only when its byte count moved). Cancelled
// downloads get their completion event (status Cancelled) before CancelAll returns.
//
// A FileDownloader hooks into its engine's frame: it must not outlive that engine (components own theirs).
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class WebRequest;

// Plain named integers: completed = 0, cancelled = 1, failed = 2; progress events carry InProgress.
enum class DownloadStatus { Completed = 0, Cancelled = 1, Failed = 2, InProgress = 3 };

struct DownloadEvent {
    std::int64_t bytesDownloaded = 0;
    std::int64_t totalBytes = 0;  // 0 while the size is unknown
    int progress = 0;             // whole per cent, 0..100
    std::string url;
    std::string path;   // the local path asked for
    std::string error;  // "" when there is none
    DownloadStatus status = DownloadStatus::InProgress;
};

class FileDownloader {
  public:
    using Listener = std::function<void(const DownloadEvent&)>;

    explicit FileDownloader(Engine& engine);
    ~FileDownloader();  // stops what is left, without events (its listeners may be gone already)
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Class-wide events. The ids remove a listener; a listener may remove itself (or others) while called.
    static int AddCompletedListener(Listener listener);
    static int AddProgressListener(Listener listener);
    static void RemoveListener(int id);

    // Queues a download; it starts at once when nothing of this downloader is running. A path that is
    // empty or names no file fails (event Failed) without touching the network.
    void Download(std::string url, std::filesystem::path path);
    // Stops the running download and drops the queued ones; each gets a Cancelled completion event.
    // Nothing is left under their local paths that was not there before.
    void CancelAll();

    bool busy() const { return current_ != nullptr || !queue_.empty(); }
    std::size_t queuedCount() const { return queue_.size(); }  // not counting the running one

  private:
    struct Item {
        std::string url;
        std::filesystem::path path;
    };
    void StartNext();
    void Finished(WebRequest& request);
    void Tick();
    void Stop();
    static DownloadEvent EventFor(const Item& item, const WebRequest* request, DownloadStatus status,
                                  std::string error);
    static void Raise(bool completion, const DownloadEvent& event);

    Engine& engine_;
    int hook_ = 0;
    std::deque<Item> queue_;
    std::shared_ptr<WebRequest> current_;
    Item currentItem_;
    std::filesystem::path currentTemp_;
    std::int64_t lastReported_ = -1;
    std::vector<DownloadEvent> deferred_;  // failures found before a transfer started; raised next tick
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
