#pragma once
// The screenshot plugin: its three moments as callback lists (a screenshot was taken, a screenshot was
// saved, an image was saved), and saving a picture under a name into an album of the gallery.
#include <string>

#include "engine/render/ModelData.h"
#include "platform/gallery/Gallery.h"
#include "platform/tracking/CallbackList.h"

namespace platform {

class ScreenshotPlugin {
  public:
    static ScreenshotPlugin& Instance();

    CallbackList<const engine::ImageRGBA&> onScreenShotTaken;
    CallbackList<const std::string&> onScreenShotSaved;
    CallbackList<const std::string&> onImageSaved;

    // Saves `image` as "<name>.<fileType>" (only "png" is written) into `album`; onImageSaved follows a
    // frame later with the path when it was written.
    GalleryPermission SaveImage(engine::Engine& engine, const engine::ImageRGBA& image,
                                const std::string& name, const std::string& album,
                                const std::string& fileType);
};

}  // namespace platform
