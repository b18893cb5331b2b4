/*
 * Plays a versioned video from disk when a copy exists, and otherwise streams it while a copy
 * downloads for later. Start derives the store address and the save path, registers for the
 * downloader's events, and then makes that choice through HasLocalVideo. The events keep the
 * latest report in evt and set isDownloadVideoComplete on success. OnDestroy undoes the
 * registration.
 */
#include "content/DownloadVideoFromServer.h"

#include <filesystem>

#include "app/Defines.h"
#include "content/ContentAddresses.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"

namespace fs = std::filesystem;

void DownloadVideoFromServer::Describe(engine::Schema<DownloadVideoFromServer>& s) {
    s.field("videoName", &DownloadVideoFromServer::videoName).field("vp", &DownloadVideoFromServer::vp);
    s.field("urlPath", &DownloadVideoFromServer::urlPath)
        .field("pathToSave", &DownloadVideoFromServer::pathToSave);
    s.field("isDownloadVideoComplete", &DownloadVideoFromServer::isDownloadVideoComplete);
    s.op("HasLocalVideo", &DownloadVideoFromServer::HasLocalVideo);
}

// Compares vn with the whole file name in each folder below the content root. If the root does not
// exist, the error code is set, the loop is not entered and the result is false.
bool DownloadVideoFromServer::HasLocalVideo(const std::string& vn) {
    const fs::path root = engine::Paths::PersistentDataPath() + "/content/";
    std::error_code ec;
    bool found = false;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().filename() != vn) continue;
        // A failed size query also sets the error code, so a file whose size cannot be read is not
        // deleted as empty.
        if (it->file_size(ec) == 0 && !ec) {
            // An empty copy is what a broken earlier download could leave: fetch the video again.
            std::error_code removeError;
            fs::remove(it->path(), removeError);
            engine::Log::Info("Deleted the empty copy " + it->path().string());
            continue;
        }
        // The walk goes on after a match, so that empty copies in later folders are removed too.
        found = true;
    }
    return found;
}

void DownloadVideoFromServer::Start() {
    // Nothing is inserted between defaultURL and the version, so any separator needed there has to
    // be part of those values.
    urlPath = Defines::defaultURL + Defines::currentContentVersion + "/video/" + videoName;
    const std::string fileName = content::LastPathSegment(urlPath);
    // Both tests are needed: for "a/b.mp4" the last segment "b.mp4" is a plain name, but it
    // differs from videoName, so the video is refused.
    const bool safe = content::IsPlainFileName(fileName) && fileName == videoName;
    pathToSave = (fs::path(engine::Paths::PersistentDataPath()) /
                  ("content/" + Defines::platformName + "/" + fileName))
                     .string();

    downloader = std::make_unique<engine::FileDownloader>(engine());
    engine::Ref<DownloadVideoFromServer> self(this);
    completedListener_ = engine::FileDownloader::AddCompletedListener([self](const engine::DownloadEvent& e) {
        if (auto* d = self.get()) d->OnDownloadComplete(e);
    });
    progressListener_ = engine::FileDownloader::AddProgressListener([self](const engine::DownloadEvent& e) {
        if (auto* d = self.get()) d->OnProgress(e);
    });
    engine::Log::Info(engine::Paths::PersistentDataPath());

    if (!safe) {
        engine::Log::Errorf(
            "Refusing to download the video '{}': its name must stay inside the content folder", videoName);
        return;
    }
    const bool local = HasLocalVideo(videoName);
    engine::Log::Infof("Does {} exist: {}", videoName, local ? "True" : "False");
    platform::VideoPlayer* player = vp.get();
    if (local) {
        if (player) {
            player->SetFile(pathToSave);
            player->Prepare();
            player->SetEnabled(true);
            // Without playOnAwake the player is left prepared and enabled, and something else has
            // to start it.
            if (player->playOnAwake) player->Play();
        }
    } else {
        if (player) {
            player->SetUrl(urlPath);
            player->Prepare();
            player->SetEnabled(true);
            if (player->playOnAwake) player->Play();
        }
        // The copy is fetched separately from the stream, so playback does not wait for it.
        downloader->Download(urlPath, pathToSave);
    }
    engine::Log::Error("Path To Save" + pathToSave);
}

void DownloadVideoFromServer::OnDestroy() {
    // Listeners are removed before the downloader is destroyed, so its teardown cannot report back
    // into this object.
    engine::FileDownloader::RemoveListener(completedListener_);
    engine::FileDownloader::RemoveListener(progressListener_);
    completedListener_ = progressListener_ = 0;
    downloader.reset();
}

void DownloadVideoFromServer::OnDownloadComplete(const engine::DownloadEvent& e) {
    if (e.status == engine::DownloadStatus::Completed) isDownloadVideoComplete = true;
    evt = e;
    if (!e.error.empty()) engine::Log::Info(e.error);
}

void DownloadVideoFromServer::OnProgress(const engine::DownloadEvent& e) {
    evt = e;
}
