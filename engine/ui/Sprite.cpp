/*
 * Finds picture files, identifies them from their first bytes and decodes pixels only on request.
 * Sprite::Load resolves the path, tries a cache of weak pointers and falls back to FromFile, which
 * checks the file through ReadPictureSize. LoadSpritePicture does the full decode later and keeps
 * the result in the sprite. Failures come back as null or false with an error string, which the
 * codec turns into a failed load.
 */
#include "engine/ui/Sprite.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Resources.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Keyed by the file found, so a change of the resources folder never serves a stale sprite.
std::map<std::string, std::weak_ptr<Sprite>>& Cache() {
    // Weak pointers let a sprite die with its last holder; the cache alone keeps none alive.
    static std::map<std::string, std::weak_ptr<Sprite>> cache;
    return cache;
}

// Carries libpng's message across the longjmp; a plain array needs no destructor.
struct PngErrorSink {
    char message[256] = {0};
};

// libpng forbids an error handler to return, so this copies the message and then jumps back to the
// setjmp in ReadPngHeader.
void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; a warning does not stop the read.
void OnPngWarning(png_structp, png_const_charp) {}

// Only plain C objects live across setjmp here, so the longjmp of an error skips no destructor.
bool ReadPngHeader(std::FILE* f, int& width, int& height, PngErrorSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called and 1 after OnPngError jumps, so this branch also cleans
    // up for every libpng call below. It has to come before them, or an error would have nowhere
    // to land.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        // An empty message means the info struct could not be created, since OnPngError fills it
        // in.
        if (!sink.message[0]) std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_init_io(png, f);
    // The caller has already consumed the 8 signature bytes; without this libpng would look for
    // them in the bytes that follow.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Reads the size from a PNG header; other pictures keep 0 x 0 but must at least look like a JPEG.
bool ReadPictureSize(const fs::path& file, Sprite& sprite, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = fmt::format("cannot open {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    unsigned char signature[8] = {0};
    std::size_t got = std::fread(signature, 1, sizeof signature, f);
    bool ok = false;
    if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0) {
        PngErrorSink sink;
        ok = ReadPngHeader(f, sprite.width, sprite.height, sink);
        if (!ok) error = fmt::format("{} is a broken PNG: {}", file.string(), sink.message);
    } else if (got >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) {
        ok = true;
    } else {
        error = fmt::format("{} is neither a PNG nor a JPEG picture", file.string());
    }
    // Every outcome after a successful open meets here, so the file is closed exactly once.
    std::fclose(f);
    return ok;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Load(std::string_view resourcePath, std::string& error) {
    if (resourcePath.empty()) {
        error = "a sprite needs a resource path";
        return nullptr;
    }
    auto found = Resources::Find(resourcePath, {".png", ".jpg"});
    if (!found) {
        error = fmt::format("no sprite resource '{0}' (looked for {0}.png and {0}.jpg in {1})", resourcePath,
                            Paths::ResourcesPath());
        return nullptr;
    }
    auto& cache = Cache();
    // The resource path is part of the key because the sprite reports it and Write saves it: two
    // paths that reach the same file get separate sprites, each with its own name.
    std::string key = found->string() + "\n" + std::string(resourcePath);
    if (auto it = cache.find(key); it != cache.end())
        if (auto cached = it->second.lock()) return cached;
    // Expired entries are swept only on a miss, which keeps released sprites from piling up in the
    // map.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    auto sprite = FromFile(*found, std::string(resourcePath), error);
    if (!sprite) {
        error = fmt::format("sprite resource '{}': {}", resourcePath, error);
        return nullptr;
    }
    cache[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromFile(const fs::path& file, std::string name, std::string& error) {
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::move(name);
    sprite->file = file;
    if (!ReadPictureSize(file, *sprite, error)) return nullptr;
    return sprite;
}

std::shared_ptr<Texture> LoadSpritePicture(const Sprite& sprite, std::string& error) {
    // Decoding happens once per sprite; `picture` is mutable so that a const sprite can keep the
    // result.
    if (sprite.picture) return sprite.picture;
    if (sprite.file.empty()) {
        error = "the sprite has neither pixels nor a file";
        return nullptr;
    }
    png_image image;
    // libpng's simplified API requires a zeroed struct with the version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, sprite.file.c_str())) {
        error = fmt::format("{} is not a readable PNG: {}", sprite.file.string(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    // Set between the header read and the pixel read, this makes libpng convert whatever the file
    // stores to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    auto picture = std::make_shared<Texture>(int(image.width), int(image.height));
    // A row stride of 0 asks for tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
        error = fmt::format("{} is a broken PNG: {}", sprite.file.string(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    // Stored only after a full decode, so a failed attempt leaves no partial picture and the next
    // call tries again.
    sprite.picture = picture;
    return picture;
}

void Sprite::ClearCache() {
    // Sprites still held stay valid, but the next Load of the same path creates a new one.
    Cache().clear();
}

bool Codec<std::shared_ptr<Sprite>>::Read(const Json& j, std::shared_ptr<Sprite>& v, LoadContext& ctx) {
    // Cleared first, so null, empty and failed reads all leave no sprite behind.
    v.reset();
    if (j.is_null()) return true;
    if (!j.is_string())
        return ctx.Fail(ctx.Where() + ": expected a sprite resource path, found " + JsonKind(j));
    const auto& path = j.get_ref<const std::string&>();
    if (path.empty()) return true;
    std::string error;
    v = Sprite::Load(path, error);
    if (!v) return ctx.Fail(ctx.Where() + ": " + error);
    return true;
}

Json Codec<std::shared_ptr<Sprite>>::Write(const std::shared_ptr<Sprite>& v) {
    // Only the path is saved, not the pixels; a sprite from FromFile writes the name it was given.
    return v ? Json(v->path) : Json();
}

}  // namespace engine
