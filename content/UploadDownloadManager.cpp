/*
 * Builds two buttons at start-up and runs a transfer as a routine when one is pressed. Both
 * directions work in one folder, chosen by the media type under the persistent data path. Upload
 * reads the video from it and sends it; download looks there first, and otherwise fetches the
 * file, stores it and hands the path to the video player. Every failure ends the routine early, so
 * the steps after it do not run.
 */
#include "content/UploadDownloadManager.h"

#include <filesystem>

#include "content/ContentAddresses.h"
#include "content/NumberFormat.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace UploadDownload {
namespace {

// The switch covers every enumerator; the return after it serves a value outside the enum, which
// then counts as an audio clip.
const char* FolderNameOf(DownloadableObjectType t) {
    switch (t) {
        case DownloadableObjectType::AUDIOCLIP:
            return "audioclip";
        case DownloadableObjectType::TEXTURE:
            return "texture";
        case DownloadableObjectType::ASSETBUNDLE:
            return "assetbundle";
        case DownloadableObjectType::VIDEO:
            return "video";
    }
    return "audioclip";
}

constexpr const char* kVideo = "respiratoryVideo.mp4";

}  // namespace

void DownloadManager::Describe(engine::Schema<DownloadManager>& s) {
    s.field("downloadableObjectType", &DownloadManager::downloadableObjectType);
    s.field("videoPlayer", &DownloadManager::videoPlayer);
    s.field("fileServerPath", &DownloadManager::fileServerPath).field("fileName", &DownloadManager::fileName);
    s.op("Upload", &DownloadManager::Upload).op("Download", &DownloadManager::Download);
    s.op("HaslocalContent", &DownloadManager::HaslocalContent);
}

// Only builds the path, for example ".../video"; the folder may not exist until a download creates
// it.
std::string DownloadManager::TypeFolder() const {
    return engine::Paths::PersistentDataPath() + "/" + FolderNameOf(downloadableObjectType);
}

// Takes a member function pointer so one helper serves both actions. The listener holds a Ref
// rather than a bare this and tests it at each click, doing nothing when it yields null.
void DownloadManager::AddButton(const char* name, float y, void (DownloadManager::*action)()) {
    // The two buttons sit at the left edge: x 10, 100 by 30 (the y given).
    engine::SceneObject* b = engine().CreateObject(name, &object());
    b->transform().localPosition = {10, y, 0};
    auto* button = b->AddComponent<engine::Button>();
    engine::Ref<DownloadManager> self(this);
    button->onClick.AddListener([self, action] {
        if (DownloadManager* m = self.get()) (m->*action)();
    });
    engine::SceneObject* label = engine().CreateObject("Label", b);
    label->AddComponent<engine::Text>()->SetText(name);
}

void DownloadManager::Awake() {
    // An address set in the scene wins; the setting is read only when the field is empty at this
    // moment.
    if (fileServerPath.empty()) fileServerPath = content::MediaFolderUrl();
    AddButton("Upload", 5, &DownloadManager::Upload);
    AddButton("Download", 40, &DownloadManager::Download);
}

// Uses the error-code overloads, so a missing or unreadable folder does not throw: an error ends
// the walk and the answer is false. The name must match the whole last path component, including
// case.
bool DownloadManager::HaslocalContent() const {
    std::error_code ec;
    if (!fs::is_directory(TypeFolder(), ec)) return false;
    for (fs::recursive_directory_iterator it(TypeFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() == fileName) return true;
    return false;
}

void DownloadManager::PlayFile(const std::string& path) {
    if (platform::VideoPlayer* player = videoPlayer.get()) {
        player->SetFile(path);
        player->Play();
    }
}

void DownloadManager::Upload() {
    StartRoutine(UploadRoutine());
}
void DownloadManager::Download() {
    StartRoutine(DownloadRoutine());
}

// The file is read whole into memory and moved into the request, so its size is also the memory
// needed. A missing file ends the routine before any request is made.
engine::Routine DownloadManager::UploadRoutine() {
    auto body = engine::ReadBytes(fs::path(TypeFolder()) / kVideo);
    if (!body) {
        engine::Log::Error("There is no " + std::string(kVideo) + " to send in " + TypeFolder());
        co_return;
    }
    auto request = engine::WebRequest::Put(content::UploadUrl(), std::move(*body));
    request->Send(engine().net());
    // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
    engine::Until sent{[request] { return request->IsDone(); }};
    co_await sent;
    if (request->Result() != engine::WebResult::Success)
        engine::Log::Error(request->url() + ": " + request->Error());
    else
        engine::Log::Info("File sent successfully");
}

engine::Routine DownloadManager::DownloadRoutine() {
    if (HaslocalContent()) {
        engine::Log::Info("File Exist! Skip downloading file...");
        PlayFile((fs::path(TypeFolder()) / kVideo).string());
        co_return;
    }
    // The name goes into both the address and the local path below, so it is checked before either
    // is built.
    if (!content::IsPlainFileName(fileName)) {
        engine::Log::Errorf("Refusing to download '{}': its name must stay inside {}", fileName,
                            TypeFolder());
        co_return;
    }
    engine::Log::Info("File Not Exist! Downloading file...");
    auto request = engine::WebRequest::Get(content::JoinUrl(fileServerPath, fileName));
    request->Send(engine().net());
    // Polls once per frame and logs each time; a progress of 0.426 reads "43%".
    while (!request->IsDone()) {
        engine::Log::Info(
            "Download Progress: " + content::FormatFixed(request->DownloadProgress() * 100.0f, 0) + "%");
        co_await engine::NextFrame{};
    }
    if (request->Result() != engine::WebResult::Success) {
        engine::Log::Info(request->url() + ": " + request->Error());
        co_return;
    }
    // Nothing is written until the transfer has succeeded, so a broken one leaves no file for
    // HaslocalContent to find next time. Playback starts only when both the folder and the write
    // succeed.
    if (!engine::Paths::EnsureFolder(TypeFolder())) co_return;
    const std::string path = (fs::path(TypeFolder()) / fileName).string();
    if (!engine::WriteFileAtomic(path, request->Text())) co_return;
    PlayFile(path);
}

}  // namespace UploadDownload
