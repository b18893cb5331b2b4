/*
 * Hands a png picture to the gallery of the given engine and passes the path on to the
 * onImageSaved listeners when the gallery reports success; other file types are logged and
 * dropped.
 */
#include "platform/gallery/ScreenshotPlugin.h"

#include "engine/log/Log.h"

namespace platform {

ScreenshotPlugin& ScreenshotPlugin::Instance() {
    // Built on the first call and kept until the program ends, so a save callback that captured it
    // can run late.
    static ScreenshotPlugin plugin;
    return plugin;
}

GalleryPermission ScreenshotPlugin::SaveImage(engine::Engine& engine, const engine::ImageRGBA& image,
                                              const std::string& name, const std::string& album,
                                              const std::string& fileType) {
    if (fileType != "png") {
        engine::Log::Errorf("The screenshot plugin writes png pictures, not {}", fileType);
        return GalleryPermission::Granted;
    }
    return Gallery::Of(engine).SaveImageToGallery(image, album, name + "." + fileType,
                                                  [this](bool success, const std::string& path) {
                                                      if (success) onImageSaved.Invoke(path);
                                                  });
}

}  // namespace platform
