/*
 * Makes the texture and video clip objects that the content system hands out. DecodePng turns a
 * PNG in memory into pixels and a sprite that carries its own copy of them. The clip makers fill
 * in a name, a location and a length; for a local file the length comes from walking the MP4's
 * boxes, which reads their headers and seeks past their contents instead of loading the file.
 */
#include "platform/content/ContentAssets.h"

#include <fmt/format.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "engine/render/ImageLimits.h"
#include "engine/ui/Sprite.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Shifts the bytes in, most significant first: 00 00 01 02 gives 258. Eight is the most that fits.
std::uint64_t BigEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Walks the boxes in [begin, end) of `in` and returns the position and size of the first of `type`.
bool FindBox(std::istream& in, std::uint64_t begin, std::uint64_t end, const char* type, std::uint64_t& at,
             std::uint64_t& size, std::uint64_t& header) {
    std::uint64_t pos = begin;
    // A box has at least an 8-byte header, so fewer bytes left over end the walk as not found.
    while (pos + 8 <= end) {
        unsigned char head[16];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
        std::uint64_t boxSize = BigEndian(head, 4);
        std::uint64_t headerSize = 8;
        // A 32-bit size of 1 says that the real size follows as 64 bits; 0 says that the box runs
        // to the end of the range.
        if (boxSize == 1) {
            if (!in.read(reinterpret_cast<char*>(head + 8), 8)) return false;
            boxSize = BigEndian(head + 8, 8);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = end - pos;
        }
        // Compared as what is left: a 64-bit size near 2^64 would wrap `pos + boxSize` back to the start.
        if (boxSize < headerSize || boxSize > end - pos) return false;
        if (std::memcmp(head + 4, type, 4) == 0) {
            at = pos;
            size = boxSize;
            header = headerSize;
            return true;
        }
        // The size is at least that of the header by the check above, so each round moves forward
        // and the loop ends.
        pos += boxSize;
    }
    return false;
}

}  // namespace

std::shared_ptr<Texture> DecodePng(std::span<const std::byte> bytes, const std::string& name,
                                   std::string& error) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = fmt::format("{} is not a readable PNG: {}", name, image.message);
        png_image_free(&image);
        return nullptr;
    }
    // Comes before the pixels are allocated, because the size is just what the header claims: a
    // small file naming 50000 by 50000 would ask for 10 GB at 4 bytes a pixel.
    if (auto problem = engine::PngSizeProblem(image.width, image.height, bytes.size()); !problem.empty()) {
        error = fmt::format("{} is not a readable PNG: {}", name, problem);
        png_image_free(&image);
        return nullptr;
    }
    // Makes libpng convert whatever the file holds to 8-bit RGBA. PNG_IMAGE_SIZE depends on the
    // format, so this has to be set before the resize.
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>();
    texture->width = static_cast<int>(image.width);
    texture->height = static_cast<int>(image.height);
    texture->rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows packed without gaps, which is what the buffer was sized for.
    if (!png_image_finish_read(&image, nullptr, texture->rgba.data(), 0, nullptr)) {
        error = fmt::format("{} is a broken PNG: {}", name, image.message);
        png_image_free(&image);
        return nullptr;
    }
    texture->sprite = std::make_shared<engine::Sprite>();
    texture->sprite->path = name;
    texture->sprite->width = texture->width;
    texture->sprite->height = texture->height;
    // The drawn UI takes the pixels from the sprite: a picture from a pack has no file to read.
    auto picture = std::make_shared<engine::Texture>(texture->width, texture->height);
    // Copied, not moved: the texture keeps its own pixels for whoever draws them without the
    // sprite.
    picture->pixels = texture->rgba;
    texture->sprite->picture = std::move(picture);
    return texture;
}

double ReadMp4Duration(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::error_code ec;
    auto length = fs::file_size(file, ec);
    if (ec) return 0;
    return ReadMp4Duration(in, length);
}

double ReadMp4Duration(std::istream& in, std::uint64_t length) {
    std::uint64_t moov = 0, moovSize = 0, moovHeader = 0;
    if (!FindBox(in, 0, length, "moov", moov, moovSize, moovHeader)) return 0;
    std::uint64_t mvhd = 0, mvhdSize = 0, mvhdHeader = 0;
    // Searches just the inside of "moov": from behind its header to its end.
    if (!FindBox(in, moov + moovHeader, moov + moovSize, "mvhd", mvhd, mvhdSize, mvhdHeader)) return 0;
    unsigned char body[32];
    std::uint64_t bodySize = mvhdSize - mvhdHeader;
    in.clear();
    in.seekg(static_cast<std::streamoff>(mvhd + mvhdHeader));
    if (bodySize < 20 || !in.read(reinterpret_cast<char*>(body),
                                  static_cast<std::streamsize>(std::min<std::uint64_t>(bodySize, 32))))
        return 0;
    std::uint64_t timescale = 0, duration = 0;
    // The version byte decides the layout. Version 1 has 64-bit times, which puts the timescale at
    // byte 20 and the duration at 24 and needs 32 bytes; otherwise they are at 12 and 16 and 20
    // bytes do.
    if (body[0] == 1) {
        if (bodySize < 32) return 0;
        timescale = BigEndian(body + 20, 4);
        duration = BigEndian(body + 24, 8);
    } else {
        timescale = BigEndian(body + 12, 4);
        duration = BigEndian(body + 16, 4);
    }
    // Guards the division. A duration of 9000 at a timescale of 600 gives 15 seconds.
    if (timescale == 0) return 0;
    return static_cast<double>(duration) / static_cast<double>(timescale);
}

// A clip comes back even when the length cannot be read; its duration is 0 then.
std::shared_ptr<VideoClip> VideoClipFromFile(const fs::path& file) {
    auto clip = std::make_shared<VideoClip>();
    clip->name = file.filename().string();
    clip->file = file;
    clip->duration = ReadMp4Duration(file);
    return clip;
}

// The name is what follows the last '/': "clips/intro.mp4" gives "intro.mp4". A url that ends in
// '/' gives an empty name, and a query stays part of it.
std::shared_ptr<VideoClip> VideoClipFromUrl(const std::string& url, double duration) {
    auto clip = std::make_shared<VideoClip>();
    auto slash = url.find_last_of('/');
    clip->name = slash == std::string::npos ? url : url.substr(slash + 1);
    clip->url = url;
    clip->duration = duration;
    return clip;
}

}  // namespace platform
