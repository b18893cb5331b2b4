/*
 * Chooses a path by the leading bytes: a JPEG signature returns at once, a PNG signature goes on
 * to libpng, and anything else is an error. A PNG passes through header, size check and pixel
 * decode in that order. On success `error` is left untouched, so callers should test the returned
 * pointer.
 */
#include "quiz/trivia/PictureDecoder.h"

#include <png.h>

#include <vector>

#include "engine/log/Log.h"
#include "engine/render/ImageLimits.h"

namespace Zelvora {

Picture DecodePicture(std::span<const std::byte> bytes, std::string name, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->path = std::move(name);
        return sprite;
    }
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "the data is neither a PNG nor a JPEG picture";
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, bytes.size())) {
        error = fmt::format("broken PNG: {}", image.message);
        png_image_free(&image);
        return nullptr;
    }
    // Checked before the buffer below is allocated, since the header alone decides how large it
    // gets.
    if (auto problem = engine::PngSizeProblem(image.width, image.height, bytes.size()); !problem.empty()) {
        error = fmt::format("the PNG is too large: {}", problem);
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes a pixel: 100 by 50 takes 20000. The pixels only prove that the data decodes; the
    // sprite gets just the path and size.
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = fmt::format("broken PNG: {}", image.message);
        png_image_free(&image);
        return nullptr;
    }
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->path = std::move(name);
    sprite->width = int(image.width);
    sprite->height = int(image.height);
    png_image_free(&image);
    return sprite;
}

}  // namespace Zelvora
