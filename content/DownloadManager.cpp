/*
 * Fetches a product's .xml and .dat files as a pair and moves them into the datasets folder
 * together. DownloadDatasets fills the queue, starts one download per entry into a temporary
 * staged path, then starts WatchCompletion, which polls the queue. The downloader's events arrive
 * in OnDownloadComplete, which flags a finished entry or erases a failed or cancelled one; both
 * let the polling end. CommitPairs then moves whole pairs into place and DropStaged deletes the
 * rest. The entry's Url ties queue, events and staged files together, so it must stay the same
 * string throughout.
 */
#include "content/DownloadManager.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "content/ContentAddresses.h"
#include "content/WebManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/storage/Paths.h"

namespace fs = std::filesystem;
using engine::DownloadEvent;
using engine::DownloadStatus;

void DownloadManager::Describe(engine::Schema<DownloadManager>& s) {
    s.field("currentProgress", &DownloadManager::currentProgress);
    s.field("currentDownloadItem", &DownloadManager::currentDownloadItem);
    s.field("completedCount", &DownloadManager::completedCount);
    s.field("m_dsDownloadComplete", &DownloadManager::m_dsDownloadComplete);
    s.field("progressDisplay", &DownloadManager::progressDisplay);
    s.op("DownloadDatasets", &DownloadManager::StartDownloadDatasets);
    s.op("CheckDownloadComplete", &DownloadManager::CheckDownloadComplete);
    s.op("CancelDownload", &DownloadManager::CancelDownload);
    s.op("GetAssetURL", &DownloadManager::GetAssetURL);
}

void DownloadManager::Awake() {
    instance = this;
    downloadQueue.clear();
}

void DownloadManager::Start() {
    EnsureDownloader();
}

// Runs its body once: later calls return at the first line, so the listeners are not registered
// twice. Start calls it, and DownloadDatasets calls it again in case a download is requested
// before Start has run.
void DownloadManager::EnsureDownloader() {
    if (downloader) return;
    downloader = std::make_unique<engine::FileDownloader>(engine());
    // The listeners hold a Ref and test it on each event instead of capturing this, because they
    // are registered with the downloader class and not with this object.
    engine::Ref<DownloadManager> self(this);
    completedListener_ = engine::FileDownloader::AddCompletedListener([self](const DownloadEvent& e) {
        if (DownloadManager* m = self.get()) m->OnDownloadComplete(e);
    });
    progressListener_ = engine::FileDownloader::AddProgressListener([self](const DownloadEvent& e) {
        if (DownloadManager* m = self.get()) m->OnProgress(e);
    });
}

// The listeners go first, so that nothing reported while the downloader is torn down reaches this
// half-dismantled object. The staged files are deleted after the downloader that writes them is
// gone.
void DownloadManager::OnDestroy() {
    engine::FileDownloader::RemoveListener(completedListener_);
    engine::FileDownloader::RemoveListener(progressListener_);
    completedListener_ = progressListener_ = 0;
    downloader.reset();
    DropStaged();
    // A newer DownloadManager may have put itself here in its Awake; its entry must survive the
    // end of this one.
    if (instance.get() == this) instance.Reset();
}

void DownloadManager::Queue(const std::string& baseurl, const std::string& filename) {
    // Checked before the path is built, because joining an absolute name with "/" would replace
    // the datasets folder instead of extending it.
    if (!content::IsPlainFileName(filename)) {
        engine::Log::Errorf(
            "Refusing to download '{}': a dataset file name must stay inside the datasets folder", filename);
        return;
    }
    const std::string path =
        (fs::path(engine::Paths::PersistentDataPath() + "/datasets") / filename).string();
    const std::string url = content::JoinUrl(baseurl, filename);
    engine::Log::Info("Queueing " + url);
    bool duplicate = false;
    // One entry per address: completion, removal and the staged copy are all looked up by Url, so
    // two entries with the same one could not be told apart.
    for (const QueueType& q : downloadQueue) {
        engine::Log::Error("URL to check exist:" + q.Url);
        if (q.Url == url) {
            engine::Log::Error("File Exist!");
            duplicate = true;
        }
    }
    if (duplicate) {
        engine::Log::Info("Contains duplicate key: " + url);
        return;
    }
    engine::Log::Info("Adding: " + url + " to download queue");
    downloadQueue.push_back({path, url, false});
}

void DownloadManager::StartDownloadDatasets(std::string productName) {
    StartRoutine(DownloadDatasets(std::move(productName)));
}

// The name is taken by value because the routine suspends: its own copy lives in the coroutine
// frame, while a reference could outlive the caller's string.
engine::Routine DownloadManager::DownloadDatasets(std::string productName) {
    completedCount = 0;
    engine::Log::Info("Downloading for: " + productName);
    const std::string base = content::DatasetsUrl();
    Queue(base, productName + ".xml");
    Queue(base, productName + ".dat");
    co_await engine::EndOfFrame{};
    EnsureDownloader();
    // A copy: the downloader may report a failure at once, and that removes the file from the queue.
    const std::vector<QueueType> files = downloadQueue;
    // The flags are cleared before the first Download call, so that a completion reported during
    // that call is not wiped, and before WatchCompletion starts, which would otherwise take flags
    // from an earlier request as finished.
    for (QueueType& q : downloadQueue) q.CompletedFlag = false;  // each comes again, and is committed again
    for (const QueueType& q : files) {
        engine::Log::Info("Data in Q:" + q.Url);
        downloader->Download(q.Url, StagedPathFor(q));
    }
    StartRoutine(WatchCompletion());
}

// Waits until no queued entry is unfinished. An empty queue counts as finished, so the wait also
// ends when each file has failed and been erased.
engine::Routine DownloadManager::WatchCompletion() {
    auto incomplete = [this] {
        return std::any_of(downloadQueue.begin(), downloadQueue.end(),
                           [](const QueueType& q) { return !q.CompletedFlag; });
    };
    while (incomplete()) co_await engine::Seconds{0.1f};
    CommitPairs();
    if (DownloadObjectHandler* display = progressDisplay.get()) display->object().SetActive(false);
    engine::Log::Info("All downloaded!");
    // Set after CommitPairs, so a caller polling CheckDownloadComplete does not look for the pair
    // before it has been moved. It says that the wait has ended, not that each file arrived.
    m_dsDownloadComplete = true;
}

// Builds a fresh name from process id, counter and file name: process 4321, counter 7 and "A.xml"
// give "4321-7-pair-A.xml". The path is recorded under the file's address for CommitPairs to find.
std::string DownloadManager::StagedPathFor(const QueueType& q) {
    static std::atomic<unsigned> counter{0};
    // Named like the downloader's own temporary files, so that what a crash leaves is swept later.
    const fs::path folder = engine::DownloadTempFolder();
    std::string path = folder.empty() ? std::string()
                                      : (folder / fmt::format("{}-{}-pair-{}", ::getpid(), counter++,
                                                              fs::path(q.PathToSave).filename().string()))
                                            .string();
    if (auto it = staged_.find(q.Url); it != staged_.end()) {
        std::error_code ec;
        fs::remove(it->second, ec);  // an earlier request's copy of the same file
    }
    staged_[q.Url] = path;
    return path;  // "" fails the download (logged by the downloader)
}

// Groups finished entries by path without extension: "A.xml" and "A.dat" meet under ".../A", with
// ".xml" and ".dat" as inner keys. The map points into downloadQueue, so the queue must not change
// while this runs.
void DownloadManager::CommitPairs() {
    // Halves by their path without the extension.
    std::map<std::string, std::map<std::string, const QueueType*>> pairs;
    for (const QueueType& q : downloadQueue)
        if (q.CompletedFlag)
            pairs[fs::path(q.PathToSave).replace_extension().string()]
                 [fs::path(q.PathToSave).extension().string()] = &q;
    for (const auto& [stem, halves] : pairs) {
        auto xml = halves.find(".xml");
        auto dat = halves.find(".dat");
        if (xml == halves.end() || dat == halves.end()) {
            engine::Log::Errorf(
                "<color=yellow>The dataset {} did not arrive whole: nothing of it is kept</color>",
                fs::path(stem).filename().string());
            continue;
        }
        // Without the folder the pair is skipped; its halves are still in staged_, and the
        // DropStaged call at the end deletes them.
        if (!engine::Paths::EnsureFolder(fs::path(stem).parent_path())) continue;
        // Moves one half to its final path by renaming, and reports whether that worked. On
        // failure the entry stays in staged_, so its file is cleaned up with the other leftovers.
        auto commit = [this](const QueueType& half) {
            auto it = staged_.find(half.Url);
            std::error_code ec;
            if (it != staged_.end()) fs::rename(it->second, half.PathToSave, ec);
            if (it == staged_.end() || ec) {
                engine::Log::Errorf("Cannot store the dataset file {}: {}", half.PathToSave,
                                    ec ? ec.message() : "it was not downloaded");
                return false;
            }
            staged_.erase(it);
            return true;
        };
        // The .dat first: an older pair stays whole when it cannot be replaced, and a new .dat beside
        // an old .xml that could not be replaced is not read (the .xml goes, so the pair is fetched again).
        if (commit(*dat->second) && !commit(*xml->second)) {
            std::error_code ec;
            fs::remove(xml->second->PathToSave, ec);
        }
    }
    DropStaged();
}

void DownloadManager::DropStaged() {
    for (const auto& [url, path] : staged_) {
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    }
    staged_.clear();
}

// Events are matched by address, so one for an address that is not queued changes no entry. If
// "A.dat" fails, its entry is erased, the wait then depends on "A.xml" alone, and CommitPairs
// finds half a pair and moves nothing.
void DownloadManager::OnDownloadComplete(const DownloadEvent& e) {
    evt = e;
    const std::string name = content::LastPathSegment(e.url);
    auto drop = [&] { std::erase_if(downloadQueue, [&](const QueueType& q) { return q.Url == e.url; }); };
    switch (e.status) {
        case DownloadStatus::Completed:
            engine::Log::Info(name + " Completed");
            ++completedCount;
            for (QueueType& q : downloadQueue)
                if (q.Url == e.url) q.CompletedFlag = true;
            break;
        case DownloadStatus::Failed:
            engine::Log::Info(e.url + " FAILED" + e.error);
            drop();
            break;
        case DownloadStatus::Cancelled:
            engine::Log::Info(name + " CANCELLED");
            drop();
            break;
        case DownloadStatus::InProgress:
            break;
    }
    if (!e.error.empty()) engine::Log::Info(e.error);
}

void DownloadManager::OnProgress(const DownloadEvent& e) {
    evt = e;
    currentProgress = float(e.progress);
    currentDownloadItem = content::LastPathSegment(e.url);
    if (DownloadObjectHandler* display = progressDisplay.get()) {
        display->object().SetActive(true);
        display->UpdateProgress(currentProgress);
    }
}

void DownloadManager::CancelDownload() {
    // Nothing reaches "/datasets" before its pair is whole, so a cancel leaves there only what was
    // there before; the halves that arrived were never committed, and go.
    if (downloader) downloader->CancelAll();
    DropStaged();
    // The routines stop before the queue is emptied: to a running WatchCompletion an empty queue
    // would look like a finished download, and it would set m_dsDownloadComplete.
    StopAllRoutines();
    downloadQueue.clear();
}

std::string DownloadManager::GetAssetURL(const std::string& product) {
    // The product is encoded so that a character such as "&" in it is not read as the start of
    // another parameter.
    const std::string statement = "action=getassetdata&product=" + WebManager::EncodeFormValue(product);
    std::optional<std::string> answer = WebManager::PreparePHPStatement(content::WebServiceUrl(), statement);
    if (!answer) return std::string();
    // An answer containing "ERROR" is logged as an error but still returned, so the caller has to
    // inspect the text; an empty result alone does not cover that case.
    if (answer->find("ERROR") != std::string::npos)
        engine::Log::Error(*answer);
    else
        engine::Log::Info("Returned: " + *answer);
    return *answer;
}
