#pragma once
// The device's picture gallery. Albums are folders under the user's pictures folder (the setting
// "gallery.folder", else `xdg-user-dir PICTURES`, else $HOME/Pictures). A file pattern's "{0}" becomes
// the lowest free number from 1, taken with an exclusive create so two saves never share a name; the
// picture is then written atomically over that placeholder. Completions arrive on the main thread a
// frame later, in the input phase, with their success flag and path.
//
// Picking an image or a video waits for an answer: the desktop's file chooser when the setting
// "gallery.chooser" names one (run directly with an argument vector, never a shell, and read without
// blocking the frames), else the terminal front end's `pick PATH|cancel` or a test's AnswerPick. The
// permission is "gallery" (platform/permissions): only a denial recorded there (for example the setting
// "permissions.gallery": "deny") refuses a save or a pick.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/ModelData.h"

namespace engine {
class Engine;
}

namespace platform {

enum class GalleryPermission { Denied, Granted, ShouldAsk };
enum class MediaType { Image, Video, Other };

const char* PermissionName(GalleryPermission p);

class Gallery {
  public:
    static constexpr const char* kPermission = "gallery";
    using SaveDone = std::function<void(bool success, const std::string& path)>;
    using Picked = std::function<void(const std::optional<std::string>& path)>;

    static Gallery& Of(engine::Engine& engine);

    static std::filesystem::path PicturesFolder();

    // Saves `image` as PNG into `album` under `pattern`; `done` (may be empty) runs a frame later.
    // Names with "/" or a ".." are refused (logged, a failed completion).
    GalleryPermission SaveImageToGallery(const engine::ImageRGBA& image, const std::string& album,
                                         const std::string& pattern, SaveDone done = {});
    // Waits for an answer (AnswerPick); `mime` is "image/*", "video/*" or "" for both.
    GalleryPermission PickMedia(Picked picked, const std::string& title, const std::string& mime);
    bool CanSelectMultipleMediaTypes() const { return true; }
    bool IsPickWaiting() const { return bool(picking_); }
    const std::string& pickTitle() const { return pickTitle_; }
    // The user's choice: a path, or nullopt for a cancelled pick. False when no pick waits.
    bool AnswerPick(std::optional<std::string> path);

    static MediaType GetMediaTypeOfFile(const std::string& path);
    // Reads a PNG or JPEG no larger than 8192 on a side, scaled down to `maxSize` on its largest side
    // (≤ 0: no limit); nullopt (logged) otherwise.
    static std::optional<engine::ImageRGBA> LoadImageAtPath(const std::string& path, int maxSize);

    // The path of the last successful save, "" until one.
    const std::string& lastSaved() const { return lastSaved_; }

    void Pump();
    ~Gallery();

  private:
    bool StartChooser(const std::string& title, const std::string& mime);
    void PollChooser();

    std::optional<std::filesystem::path> Reserve(const std::filesystem::path& folder,
                                                 const std::string& pattern);

    struct Completion {
        SaveDone done;
        bool success;
        std::string path;
    };
    std::vector<Completion> pending_, ready_;
    Picked picking_;
    std::string pickTitle_;
    std::string lastSaved_;
    int chooserPid_ = -1;
    int chooserOut_ = -1;
    std::string chosen_;
};

}  // namespace platform
