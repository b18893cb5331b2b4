#pragma once
// A versioned video of the content store, kept under "/content/Android": played from the local copy
// when there is one, otherwise streamed from the store while the file downloader fetches the copy.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/FileDownloader.h"
#include "engine/reflect/Schema.h"
#include "platform/content/VideoPlayer.h"

class DownloadVideoFromServer : public engine::Component {
  public:
    // A non-empty file named `vn` anywhere under "/content/"; empty ones found are deleted on the way.
    bool HasLocalVideo(const std::string& vn);
    void OnDownloadComplete(const engine::DownloadEvent& e);
    void OnProgress(const engine::DownloadEvent& e);

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<DownloadVideoFromServer>& s);

    std::string videoName;
    std::string urlPath;
    engine::Ref<platform::VideoPlayer> vp;
    std::string pathToSave;
    bool isDownloadVideoComplete = false;
    std::unique_ptr<engine::FileDownloader> downloader;
    engine::DownloadEvent evt;

  private:
    int completedListener_ = 0, progressListener_ = 0;
};
