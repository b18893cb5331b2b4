/*
 * Plays a video from the persistent data folder, downloading it first when it is absent, and
 * starts a song beside it. Start chooses between PlayLocal and FetchVideo; FetchVideo stores the
 * file and then ends in the same PlayLocal, so playback reads from disk either way. PlaySong runs
 * as a separate routine, whatever becomes of the video.
 */
#include "content/DownloadVideo.h"

#include <filesystem>

#include "content/ContentAddresses.h"
#include "content/NumberFormat.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace fs = std::filesystem;

void DownloadVideo::Describe(engine::Schema<DownloadVideo>& s) {
    s.field("videoToPlay", &DownloadVideo::videoToPlay).field("audioSource", &DownloadVideo::audioSource);
    s.field("fileName", &DownloadVideo::fileName);
    s.op("HasLocalContent", &DownloadVideo::HasLocalContent);
}

std::string DownloadVideo::LocalPath() const {
    return (fs::path(engine::Paths::PersistentDataPath()) / fileName).string();
}

// The name is tested before the disk is touched. A missing file or a failed lookup both give
// false, through the error code and without an exception.
bool DownloadVideo::HasLocalContent() const {
    std::error_code ec;
    return content::IsPlainFileName(fileName) && fs::is_regular_file(LocalPath(), ec);
}

void DownloadVideo::PlayLocal() {
    if (platform::VideoPlayer* player = videoToPlay.get()) {
        player->SetFile(LocalPath());
        player->Play();
    }
}

void DownloadVideo::Start() {
    if (!content::IsPlainFileName(fileName)) {
        engine::Log::Errorf("Refusing to download the video '{}': its name must stay inside the data folder",
                            fileName);
    } else if (HasLocalContent()) {
        engine::Log::Info("Got Local Content");
        PlayLocal();
    } else {
        StartRoutine(FetchVideo());
    }
    StartRoutine(PlaySong());
}

engine::Routine DownloadVideo::FetchVideo() {
    auto request = engine::WebRequest::Get(content::VideoUrl() + fileName);
    request->Send(engine().net());
    // Polls once per frame and logs each time: a progress of 0.25 is logged as 25%, and 1572864
    // bytes, divided twice by 1024, as 1.50MB.
    while (!request->IsDone()) {
        engine::Log::Info(
            "Download Progress:" + content::FormatFixed(request->DownloadProgress() * 100.0f, 0) + "%");
        engine::Log::Info("Download Bytes:" +
                          content::FormatFixed(double(request->DownloadedBytes()) / 1024.0 / 1024.0, 2) +
                          "MB");
        co_await engine::NextFrame{};
    }
    if (request->Result() != engine::WebResult::Success) {
        engine::Log::Info(request->url() + ": " + request->Error());
        co_return;
    }
    // The file must be stored before PlayLocal opens it; if writing fails, nothing is played.
    if (!engine::WriteFileAtomic(LocalPath(), request->Text())) co_return;
    PlayLocal();
}

engine::Routine DownloadVideo::PlaySong() {
    const fs::path song = fs::path(engine::Paths::PersistentDataPath()) / "Song.mp3";
    // The song is read from disk through a file address, so it takes the same request path as a
    // download. When it cannot be read, the routine logs that and ends.
    auto request = engine::WebRequest::Get(content::FileUrl(song.string()));
    request->Send(engine().net());
    // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
    engine::Until songRead{[request] { return request->IsDone(); }};
    co_await songRead;
    if (request->Result() != engine::WebResult::Success) {
        engine::Log::Info(request->url() + ": " + request->Error());
        co_return;
    }
    auto clip = engine::DecodeAudioClip(request->Bytes(), "Song.mp3");
    if (!clip) co_return;  // the decoder has said why
    if (engine::AudioSource* source = audioSource.get()) {
        source->clip = clip;
        source->Play();
    }
}
