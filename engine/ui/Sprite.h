#pragma once
// A picture asset. Scene files name sprites by resource path ("Sprites/flag_en"), resolved under the
// resources folder with ".png" or ".jpg"; loaded sprites are shared while anyone holds them.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/reflect/Codec.h"
#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    // nullptr with `error` set when no such resource exists or the file is not a readable picture.
    static std::shared_ptr<Sprite> Load(std::string_view resourcePath, std::string& error);
    // A picture outside the resources (a download, a capture); `name` is what `path` reports.
    static std::shared_ptr<Sprite> FromFile(const std::filesystem::path& file, std::string name,
                                            std::string& error);
    static void ClearCache();

    std::string path;            // the resource path it was loaded by
    std::filesystem::path file;  // the file it came from
    int width = 0, height = 0;   // from the header of a PNG; 0 when unknown
    // The decoded picture, when whoever made the sprite already has it (a picture from a content pack).
    mutable std::shared_ptr<Texture> picture;
};

// The sprite's pixels: its `picture`, or its file decoded (PNG or JPEG) and kept in `picture`.
// Null with `error` set when the file cannot be read.
std::shared_ptr<Texture> LoadSpritePicture(const Sprite& sprite, std::string& error);

// A resource path; null or "" reads as none. A missing resource fails the load with a clear error.
template <>
struct Codec<std::shared_ptr<Sprite>> {
    static bool Read(const Json& j, std::shared_ptr<Sprite>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<Sprite>& v);
};

}  // namespace engine
