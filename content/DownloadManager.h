#pragma once
// The dataset download queue of the AR scene: a series' dataset pair (.xml and .dat) fetched from the
// store into the persistent "/datasets" folder with the platform's file downloader, completion tracked
// per file from the downloader's class-wide events, and a cancel that leaves no partial file.
// A pair is committed as a pair: both halves download beside the other downloads first and move into
// "/datasets" (the .dat, then the .xml that readers look for) only once both have arrived; a pair with a
// failed or cancelled half leaves nothing in "/datasets".
// It is also the caller of the content web service's asset-data query.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/DownloadObjectHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/FileDownloader.h"
#include "engine/reflect/Schema.h"

class DownloadManager : public engine::Component {
  public:
    struct QueueType {
        std::string PathToSave;
        std::string Url;
        bool CompletedFlag = false;
        static void Describe(engine::Schema<QueueType>& s) {
            s.field("PathToSave", &QueueType::PathToSave).field("Url", &QueueType::Url);
            s.field("CompletedFlag", &QueueType::CompletedFlag);
        }
    };

    // Queues "<productName>.xml" and ".dat" and hands the whole queue to the downloader. Read
    // completion with CheckDownloadComplete.
    engine::Routine DownloadDatasets(std::string productName);
    void StartDownloadDatasets(std::string productName);  // the same, as a scene operation
    bool CheckDownloadComplete() const { return m_dsDownloadComplete; }
    // A file name that would leave "/datasets" is refused (logged) and nothing is queued.
    void Queue(const std::string& baseurl, const std::string& filename);
    void CancelDownload();
    void OnDownloadComplete(const engine::DownloadEvent& e);
    void OnProgress(const engine::DownloadEvent& e);
    // The asset-data answer of the web service for a series label, unchanged; "" when the service
    // cannot be reached.
    std::string GetAssetURL(const std::string& product);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<DownloadManager>& s);

    static inline engine::Ref<DownloadManager> instance;
    float currentProgress = 0;
    std::string currentDownloadItem = "default";
    std::unique_ptr<engine::FileDownloader> downloader;
    engine::DownloadEvent evt;
    std::vector<QueueType> downloadQueue;
    int completedCount = 0;
    bool m_dsDownloadComplete = false;
    // Shows the running download's percentage while the queue downloads (hidden otherwise).
    engine::Ref<DownloadObjectHandler> progressDisplay;

  private:
    engine::Routine WatchCompletion();
    // Moves every pair whose two halves arrived into "/datasets"; drops the halves of the others.
    void CommitPairs();
    void DropStaged();  // the arrived halves that were not committed
    std::string StagedPathFor(const QueueType& q);
    std::map<std::string, std::string> staged_;  // address → where its download is kept until committed
    void EnsureDownloader();
    int completedListener_ = 0, progressListener_ = 0;
};
