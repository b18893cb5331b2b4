#pragma once
// 16-bit PCM WAV files from in-memory clips, and trimming the silence at both ends of a clip. The
// voice-message recorder trims each new recording and saves it here; the files are read back with the
// engine's sound-file reader, so the 44-byte header layout binds both sides (docs/formats.md).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

class SaveAudioClip {
  public:
    // Writes `clip` as "<filename>" (".wav" appended unless it ends so, in any letter case). A relative
    // name lands in the persistent data folder + "/VoiceMsgs". The file is written atomically: a failure
    // (logged with the file name) leaves any earlier file whole. True when written.
    static bool Save(std::string filename, const engine::AudioClip* clip);
    // Where Save writes `filename`.
    static std::filesystem::path ResolvePath(std::string filename);

    // The whole file: header and samples. Samples are clamped to [-1, 1] (NaN as 0), scaled by 32767
    // and truncated toward zero, so in-range audio is stored exactly as the plain conversion gives it.
    static std::vector<std::uint8_t> Encode(const engine::AudioClip& clip);
    static std::int16_t ToPcm16(float sample);

    // A new clip named "TempClip" without the samples before the first and after the last one whose
    // absolute value exceeds `min`; null, with a log line starting "Error: ", when no sample does.
    static std::shared_ptr<engine::AudioClip> TrimSilence(const engine::AudioClip* clip, float min);
    static std::shared_ptr<engine::AudioClip> TrimSilence(std::span<const float> samples, float min,
                                                          int channels, int hz, bool is3D = false,
                                                          bool stream = false);

    static constexpr int kHeaderSize = 44;
};
