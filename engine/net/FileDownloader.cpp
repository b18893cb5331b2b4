/*
 * Fetches files one at a time: Download queues an item, StartNext sends a WebRequest that writes
 * to a temporary file, and Finished moves that file into place, raises the completion event and
 * starts the next item. Tick, run from the engine's input phase, raises failures found before
 * sending and then progress. The listener list is static and shared by all downloaders. A listener
 * may destroy the downloader while it is called, so code that goes on using members after Raise
 * checks alive_ first.
 */
#include "engine/net/FileDownloader.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/Net.h"
#include "engine/net/WebRequest.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct ListenerEntry {
    int id;
    bool completion;
    FileDownloader::Listener listener;
};

std::vector<ListenerEntry>& Listeners() {
    static std::vector<ListenerEntry> listeners;
    return listeners;
}

// Ids count up from 1 across both kinds of listener, so RemoveListener needs only the id. An empty
// listener is not stored and gets 0, which matches no entry.
int AddListener(bool completion, FileDownloader::Listener listener) {
    static int next = 1;
    if (!listener) return 0;
    int id = next++;
    Listeners().push_back({id, completion, std::move(listener)});
    return id;
}

// The whole header text must be a positive number: "1024" gives 1024, while a missing header,
// "12x", "-5" or a number too large for 64 bits gives 0, read by EventFor as size unknown.
std::int64_t ContentLength(const WebRequest& request) {
    std::string text = request.ResponseHeader("content-length");
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// Both folders are normally under the persistent data folder; across file systems, copy then rename
// so that the final name still appears only when the file is whole.
bool MoveIntoPlace(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    if (!to.parent_path().empty()) fs::create_directories(to.parent_path(), ec);
    if (ec) {
        error = fmt::format("Could not make the folder {}: {}", to.parent_path().string(), ec.message());
        return false;
    }
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Only a rename across file systems is worth a second try by copying; other errors would stop
    // the copy's rename as well or need reporting as they are.
    if (ec != std::errc::cross_device_link) {
        error = fmt::format("Could not move the download into place as {}: {}", to.string(), ec.message());
        return false;
    }
    // The copy lands next to its target, so the second rename stays within one file system. The
    // process id in the name keeps two processes from writing the same copy.
    fs::path beside = to;
    beside += fmt::format(".tmp-{}", ::getpid());
    ec.clear();
    fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(beside, to, ec);
    if (ec) {
        // Cleanup gets its own error code because ec still holds the reason that goes into the
        // message.
        std::error_code ignored;
        fs::remove(beside, ignored);
        error = fmt::format("Could not move the download into place as {}: {}", to.string(), ec.message());
        return false;
    }
    // The new file is already in place here, so failing to remove the source does not change the
    // result.
    fs::remove(from, ec);
    return true;
}

}  // namespace

FileDownloader::FileDownloader(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddPhaseHook(Phase::Input, [this](Engine&) { Tick(); });
}

FileDownloader::~FileDownloader() {
    *alive_ = false;
    // The hook's lambda captures this, so it has to be gone before the members are.
    engine_.RemovePhaseHook(hook_);
    Stop();
}

int FileDownloader::AddCompletedListener(Listener listener) {
    return AddListener(true, std::move(listener));
}

int FileDownloader::AddProgressListener(Listener listener) {
    return AddListener(false, std::move(listener));
}

void FileDownloader::RemoveListener(int id) {
    std::erase_if(Listeners(), [id](const ListenerEntry& e) { return e.id == id; });
}

void FileDownloader::Raise(bool completion, const DownloadEvent& event) {
    // Listeners may add or remove listeners while they run: walk a list of ids, look each up again.
    std::vector<int> ids;
    // The ids are fixed before the first call: a listener added during an event first hears the
    // next one, and one removed meanwhile is skipped.
    for (const auto& e : Listeners())
        if (e.completion == completion) ids.push_back(e.id);
    for (int id : ids) {
        auto& all = Listeners();
        auto it = std::find_if(all.begin(), all.end(), [id](const ListenerEntry& e) { return e.id == id; });
        if (it == all.end()) continue;
        Listener copy = it->listener;  // the entry may go while it runs
        copy(event);
    }
}

// Without a request the byte counts stay 0, as for items that were never sent.
DownloadEvent FileDownloader::EventFor(const Item& item, const WebRequest* request, DownloadStatus status,
                                       std::string error) {
    DownloadEvent e;
    e.url = item.url;
    e.path = item.path.string();
    e.status = status;
    e.error = std::move(error);
    if (request) {
        e.bytesDownloaded = static_cast<std::int64_t>(request->DownloadedBytes());
        e.totalBytes = ContentLength(*request);
        if (status == DownloadStatus::Completed && e.totalBytes == 0) e.totalBytes = e.bytesDownloaded;
        // With a known size the percentage comes from whole numbers: 300 of 1200 bytes gives 25.
        // Otherwise the request's own fraction is scaled, 0.25 to 25. The clamp holds a body
        // longer than its stated length at 100.
        auto percent = e.totalBytes > 0 ? e.bytesDownloaded * 100 / e.totalBytes
                                        : static_cast<std::int64_t>(request->DownloadProgress() * 100.0f);
        e.progress = static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
    }
    if (status == DownloadStatus::Completed) e.progress = 100;
    return e;
}

void FileDownloader::Download(std::string url, fs::path path) {
    queue_.push_back({std::move(url), std::move(path)});
    // Called from a completion listener, this finds current_ already empty and starts the oldest
    // queued item, not necessarily the new one.
    if (!current_) StartNext();
}

void FileDownloader::StartNext() {
    static std::atomic<unsigned> counter{0};
    // Rejected items are passed over in the same call, so a bad entry does not hold up those
    // behind it.
    while (!current_ && !queue_.empty()) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.url.empty() || item.path.empty() || item.path.filename().empty()) {
            std::string error = fmt::format("File downloader: \"{}\" to \"{}\" names no file to download",
                                            item.url, item.path.string());
            Log::Error(error);
            // Held for Tick so that a listener does not run inside the caller's Download.
            deferred_.push_back(EventFor(item, nullptr, DownloadStatus::Failed, std::move(error)));
            continue;
        }
        fs::path temp = DownloadTempFolder();
        if (temp.empty()) {
            deferred_.push_back(EventFor(item, nullptr, DownloadStatus::Failed,
                                         "File downloader: no temporary folder for downloads"));
            continue;
        }
        currentItem_ = std::move(item);
        // The counter is shared by all downloaders, so equal file names do not collide: process
        // 4211 with the counter at 7 and target maps/a.zip writes 4211-7-file-a.zip.
        currentTemp_ =
            temp / fmt::format("{}-{}-file-{}", ::getpid(), counter++, currentItem_.path.filename().string());
        // Without this reset, a first byte count equal to the last one reported for the previous
        // file would go unreported.
        lastReported_ = -1;
        current_ = WebRequest::Get(currentItem_.url);
        current_->SetDownloadFile(currentTemp_);
        std::weak_ptr<bool> alive = alive_;
        current_->on_complete = [this, alive](WebRequest& request) {
            if (auto a = alive.lock(); a && *a) Finished(request);
        };
        // A request refused here still calls on_complete, but from the next Poll, so current_
        // stays set until Finished runs.
        current_->Send(engine_.net());
    }
}

void FileDownloader::Finished(WebRequest& request) {
    if (current_.get() != &request) return;
    // The running state is moved out before events are raised, so a listener that calls Download
    // or CancelAll meets an idle downloader.
    Item item = std::move(currentItem_);
    fs::path temp = std::exchange(currentTemp_, {});
    auto keep = std::move(current_);  // the Net holds it too while this runs
    current_.reset();

    DownloadEvent event;
    if (request.Result() == WebResult::Success) {
        std::string error;
        if (MoveIntoPlace(temp, item.path, error)) {
            event = EventFor(item, &request, DownloadStatus::Completed, "");
        } else {
            Log::Errorf("File downloader: {}", error);
            event = EventFor(item, &request, DownloadStatus::Failed, std::move(error));
        }
    } else {
        event = EventFor(item, &request, DownloadStatus::Failed, request.Error());
    }
    std::error_code ec;
    // After a successful move there is nothing left to remove; this matters when the move failed.
    fs::remove(temp, ec);

    std::weak_ptr<bool> alive = alive_;
    Raise(true, event);
    // A listener may already have started the next item through Download, hence the test of
    // current_.
    if (auto a = alive.lock(); a && *a && !current_) StartNext();
}

void FileDownloader::Tick() {
    std::weak_ptr<bool> alive = alive_;
    if (!deferred_.empty()) {
        // Failures that listeners add while these are raised go into the emptied list and wait for
        // the next tick.
        auto events = std::exchange(deferred_, {});
        for (const auto& e : events) {
            Raise(true, e);
            if (auto a = alive.lock(); !a || !*a) return;
        }
    }
    if (!current_) return;
    auto bytes = static_cast<std::int64_t>(current_->DownloadedBytes());
    if (bytes == lastReported_ || bytes == 0) return;
    lastReported_ = bytes;
    Raise(false, EventFor(currentItem_, current_.get(), DownloadStatus::InProgress, ""));
}

void FileDownloader::Stop() {
    if (current_) {
        // With the callback cleared, a request that someone still holds cannot call Finished
        // later.
        current_->on_complete = nullptr;
        current_.reset();  // the last reference: the transfer is aborted and its partial file removed
    }
    std::error_code ec;
    if (!currentTemp_.empty()) fs::remove(std::exchange(currentTemp_, {}), ec);
    queue_.clear();
    deferred_.clear();
}

void FileDownloader::CancelAll() {
    // Events are built before Stop, which clears what they are made from, and raised after it, so
    // a download queued by a listener is not dropped. Deferred failures come first and keep their
    // Failed status.
    std::vector<DownloadEvent> events;
    for (auto& e : deferred_) events.push_back(std::move(e));
    if (current_) events.push_back(EventFor(currentItem_, current_.get(), DownloadStatus::Cancelled, ""));
    for (const auto& item : queue_) events.push_back(EventFor(item, nullptr, DownloadStatus::Cancelled, ""));
    Stop();
    // The loop uses only local data and the static Raise, so a listener may destroy the downloader
    // here.
    for (const auto& e : events) Raise(true, e);
}

}  // namespace engine
