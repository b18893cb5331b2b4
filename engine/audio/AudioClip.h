#pragma once
// Decoded sound: interleaved float samples in [-1, 1]. Clips are shared (std::shared_ptr) between the
// sources that play them; scene files name them by resource path ("Audio/launch").
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine {

class AudioClip {
  public:
    // A silent clip of `lengthSamples` frames; null (logged) unless every argument is positive.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    // A clip from the resources ("Audio/launch" + .wav, .ogg, .flac or .mp3), shared while anyone
    // holds it. Null (logged) when there is none or it cannot be read.
    static std::shared_ptr<AudioClip> LoadResource(std::string_view resourcePath);

    float length() const;      // seconds
    int samplesCount() const;  // frames: samples per channel
    // Copies frames starting at `offsetFrames` into / out of `data` (interleaved); false when the
    // range does not fit.
    bool GetData(std::span<float> data, int offsetFrames) const;
    bool SetData(std::span<const float> data, int offsetFrames);

    std::string name;
    int frequency = 0;  // frames per second
    int channels = 0;
    std::vector<float> samples;  // interleaved, samplesCount() * channels values
    std::string resourcePath;    // set when loaded from the resources; what scene files write
};

// Reads WAV, OGG/Vorbis, FLAC (and MP3, which this build's libsndfile supports) with libsndfile.
// Null with a logged error naming the file when it is missing, unreadable, corrupt or empty.
std::shared_ptr<AudioClip> LoadAudioClip(const std::filesystem::path& path);
// The same for a file already in memory (a download); `name` is used for the clip and in errors.
std::shared_ptr<AudioClip> DecodeAudioClip(std::span<const std::byte> bytes, std::string name);

// Scene files: a resource path, or null / "" for none. A path with no readable clip fails the load.
template <>
struct Codec<std::shared_ptr<AudioClip>> {
    static bool Read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<AudioClip>& v);
};

}  // namespace engine
