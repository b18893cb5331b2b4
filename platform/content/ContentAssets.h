#pragma once
// What the content system hands out for the kinds of asset that the engine has no type of its own for.
// Templates come as engine::SceneDocument and audio clips as engine::AudioClip.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

namespace platform {

// A decoded PNG: the sprite the UI shows, and the pixels for whoever draws them.
struct Texture {
    std::shared_ptr<engine::Sprite> sprite;  // path = the address
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Decodes a PNG held in memory; null with `error` set when it is not a readable PNG.
std::shared_ptr<Texture> DecodePng(std::span<const std::byte> bytes, const std::string& name,
                                   std::string& error);

// A video clip: a file the player can open, and its length. The pictures themselves are not decoded;
// the player model only needs the length to play, pause and end on time.
struct VideoClip {
    std::string name;            // the address, or the file name for a clip made from a file
    std::filesystem::path file;  // where its bytes are (extracted from its bundle)
    std::string url;             // or where it streams from; "" for a local clip
    double duration = 0;         // seconds; 0 when unknown
};

// The duration of an MP4 (ISO media) file from its "mvhd" box; 0 when the file has none or is unreadable.
double ReadMp4Duration(const std::filesystem::path& file);
double ReadMp4Duration(std::istream& in, std::uint64_t length);
// A clip for a local file or an address: duration from the file when it is local.
std::shared_ptr<VideoClip> VideoClipFromFile(const std::filesystem::path& file);
std::shared_ptr<VideoClip> VideoClipFromUrl(const std::string& url, double duration = 0);

}  // namespace platform
