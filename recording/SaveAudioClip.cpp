/*
 * Turns float samples into 16-bit PCM WAV data and cuts the quiet ends off a clip. Saving resolves
 * the path, makes the folder, builds a header from an empty clip, patches in the real sizes, then
 * streams converted samples through an atomic writer that is committed last. Trimming is a
 * separate step that returns a new clip and leaves its input alone. The functions share no state.
 */
#include "recording/SaveAudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace fs = std::filesystem;

namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the machine: 0x1234
// becomes 34 12. The caller must have sized the buffer already.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = std::uint8_t(v & 0xff);
    out[at + 1] = std::uint8_t(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t((v >> (8 * i)) & 0xff);
}

// The array reference of five accepts just four-letter literals, and the terminating zero is not
// copied.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const char (&text)[5]) {
    std::copy(text, text + 4, out.begin() + std::ptrdiff_t(at));
}

bool EndsWithWav(const std::string& name) {
    // Without this check a shorter name would make the subtraction wrap around and substr throw.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".wav";
}

}  // namespace

std::int16_t SaveAudioClip::ToPcm16(float sample) {
    // NaN must go first: clamp lets it through, and converting it to an integer is undefined.
    if (std::isnan(sample)) return 0;
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    // 0.5 gives 16383.5 and is stored as 16383; -1 gives -32767, so -32768 never occurs.
    return std::int16_t(clamped * 32767.0f);  // truncates toward zero
}

std::vector<std::uint8_t> SaveAudioClip::Encode(const engine::AudioClip& clip) {
    const int channels = std::max(clip.channels, 1);
    const std::size_t values = clip.samples.size();
    const std::uint32_t dataSize = std::uint32_t(values * 2);
    std::vector<std::uint8_t> out(kHeaderSize + values * 2);
    for (std::size_t i = 0; i < values; ++i)
        Put16(out, kHeaderSize + i * 2, std::uint16_t(ToPcm16(clip.samples[i])));

    PutText(out, 0, "RIFF");
    // The RIFF size leaves out its own tag and size field, the first 8 bytes, so it is 36 plus the
    // sample bytes.
    Put32(out, 4, std::uint32_t(out.size() - 8));
    PutText(out, 8, "WAVE");
    PutText(out, 12, "fmt ");
    // A 16-byte format block, followed by format code 1 for plain PCM.
    Put32(out, 16, 16);
    Put16(out, 20, 1);
    Put16(out, 22, std::uint16_t(channels));
    Put32(out, 24, std::uint32_t(clip.frequency));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, 28, std::uint32_t(clip.frequency * channels * 2));
    Put16(out, 32, std::uint16_t(channels * 2));
    Put16(out, 34, 16);
    PutText(out, 36, "data");
    Put32(out, 40, dataSize);
    return out;
}

fs::path SaveAudioClip::ResolvePath(std::string filename) {
    if (!EndsWithWav(filename)) filename += ".wav";
    fs::path path(filename);
    if (path.is_absolute()) return path;
    return fs::path(engine::Paths::PersistentDataPath() + "/VoiceMsgs") / path;
}

bool SaveAudioClip::Save(std::string filename, const engine::AudioClip* clip) {
    const fs::path path = ResolvePath(std::move(filename));
    if (!clip) {
        engine::Log::Errorf("Cannot save a missing clip as {}", path.string());
        return false;
    }
    if (!engine::Paths::EnsureFolder(path.parent_path())) {
        engine::Log::Errorf("Cannot save {}: its folder cannot be made", path.string());
        return false;
    }
    // The header, then the samples converted a block at a time: a long recording is never held twice.
    engine::AtomicFileWriter out;
    std::string error;
    engine::AudioClip headerOnly;
    headerOnly.channels = clip->channels;
    headerOnly.frequency = clip->frequency;
    // With no samples, Encode returns just the 44 header bytes, with sizes for an empty clip; the
    // two patches below put in the real ones.
    std::vector<std::uint8_t> header = Encode(headerOnly);
    const std::size_t values = clip->samples.size();
    Put32(header, 4, std::uint32_t(36 + values * 2));
    Put32(header, 40, std::uint32_t(values * 2));
    bool ok = out.Open(path, error) && out.Write(header.data(), header.size(), error);
    constexpr std::size_t kBlock = 32768;
    std::vector<std::uint8_t> block(kBlock * 2);
    // The first failed write ends the loop. The last block may be short: 70000 samples go out as
    // 32768, 32768 and 4464.
    for (std::size_t at = 0; ok && at < values; at += kBlock) {
        const std::size_t n = std::min(kBlock, values - at);
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = std::uint16_t(ToPcm16(clip->samples[at + i]));
            block[i * 2] = std::uint8_t(v & 0xff);
            block[i * 2 + 1] = std::uint8_t(v >> 8);
        }
        ok = out.Write(block.data(), n * 2, error);
    }
    // After a failed write Commit is skipped, so the error text still tells of that first failure.
    if (!ok || !out.Commit(error)) {
        engine::Log::Errorf("Cannot save {}: {}", path.string(), error);
        return false;
    }
    return true;
}

std::shared_ptr<engine::AudioClip> SaveAudioClip::TrimSilence(const engine::AudioClip* clip, float min) {
    if (!clip) {
        engine::Log::Error("Error: there is no clip to trim");
        return nullptr;
    }
    return TrimSilence(clip->samples, min, clip->channels, clip->frequency, false, false);
}

std::shared_ptr<engine::AudioClip> SaveAudioClip::TrimSilence(std::span<const float> samples, float min,
                                                              int channels, int hz, bool /*is3D*/,
                                                              bool /*stream*/) {
    // The comparison is strict, so a sample equal to the threshold counts as quiet, and so does
    // NaN.
    auto loud = [min](float s) { return std::fabs(s) > min; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        engine::Log::Error("Error: the clip holds no sound above the threshold");
        return nullptr;
    }
    // base() of the reverse hit points one past the last loud sample. For 0, 0.5, 0, 0.3, 0 with a
    // threshold of 0.1 the range covers indexes 1 to 3, so quiet stretches in the middle stay.
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const std::size_t count = std::size_t(last - first);
    const int perChannel = std::max(channels, 1);
    // A clip holds whole frames; a partial trailing frame is padded with silence.
    const int frames = int((count + std::size_t(perChannel) - 1) / std::size_t(perChannel));
    auto clip = engine::AudioClip::Create("TempClip", frames, perChannel, hz);
    if (!clip) {
        engine::Log::Error("Error: the trimmed clip cannot be made");
        return nullptr;
    }
    // The frame count was rounded up, so the samples always fit: 5 samples in stereo make 3
    // frames, with room for 6.
    std::copy(first, last, clip->samples.begin());
    return clip;
}
