#pragma once
// A media test screen with two buttons of its own: "Upload" sends the type folder's video to the upload
// endpoint with PUT; "Download" fetches a file into the folder named after its media type (persistent
// data folder + "/" + the type in lower case), unless it is there already, and plays it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/content/VideoPlayer.h"

namespace UploadDownload {

enum class DownloadableObjectType { AUDIOCLIP = 0, TEXTURE = 1, ASSETBUNDLE = 2, VIDEO = 3 };

class DownloadManager : public engine::Component {
  public:
    void Upload();
    void Download();
    // A file named fileName in the type folder or below it; false when the folder is missing.
    bool HaslocalContent() const;
    std::string TypeFolder() const;

    const std::string& FileServerPath() const { return fileServerPath; }
    void SetFileServerPath(std::string value) { fileServerPath = std::move(value); }
    const std::string& Filename() const { return fileName; }
    void SetFilename(std::string value) { fileName = std::move(value); }

    void Awake() override;
    static void Describe(engine::Schema<DownloadManager>& s);

    DownloadableObjectType downloadableObjectType = DownloadableObjectType::AUDIOCLIP;
    engine::Ref<platform::VideoPlayer> videoPlayer;
    std::string fileServerPath;  // "" → the media.folderUrl setting
    std::string fileName = "respiratoryVideo.mp4";

  private:
    engine::Routine UploadRoutine();
    engine::Routine DownloadRoutine();
    void PlayFile(const std::string& path);
    void AddButton(const char* name, float y, void (DownloadManager::*action)());
};

}  // namespace UploadDownload
