/*
 * Produces AudioClip objects from files, from bytes in memory or as silence of a given size. Files
 * and memory differ only in how libsndfile is opened; both paths end in ReadOpened, which checks
 * the header, decodes block by block and closes the handle. LoadResource puts a cache in front of
 * file loading, so a clip is shared for as long as someone holds it. The scene codec loads through
 * that cache and writes the resource path back.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace engine {
namespace {

// Keeps one decoded clip far below what a phone could hold; larger files are refused, not truncated.
constexpr long long kMaxSampleValues = 1ll << 28;

// Takes over `file`, which may be null when opening failed; libsndfile then reports the reason
// through a null handle. `what` names the source in errors and must not refer to `name`, which is
// moved into the clip.
std::shared_ptr<AudioClip> ReadOpened(SNDFILE* file, const SF_INFO& info, std::string name,
                                      const std::string& what) {
    if (!file) {
        Log::Errorf("Audio clip {}: cannot be read ({})", what, sf_strerror(nullptr));
        return nullptr;
    }
    // Closes the handle on every return below.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels <= 0 || info.samplerate <= 0) {
        Log::Errorf("Audio clip {}: bad format ({} channels at {} Hz)", what, info.channels, info.samplerate);
        return nullptr;
    }
    if (info.frames <= 0) {
        Log::Errorf("Audio clip {}: holds no sound", what);
        return nullptr;
    }
    // Dividing the limit avoids overflow in frames * channels. For stereo the limit is 134,217,728
    // frames.
    if (info.frames > kMaxSampleValues / info.channels) {
        Log::Errorf("Audio clip {}: too long ({} frames)", what, static_cast<long long>(info.frames));
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = info.channels;
    clip->frequency = info.samplerate;
    // The frame count is the header's claim: a few hundred bytes may declare a gigabyte. Memory grows
    // with what actually decodes, a block at a time.
    const std::size_t channels = std::size_t(info.channels);
    // A block is about 262,144 values, so 131,072 frames in stereo. The lower bound of one frame
    // keeps the loop moving with very high channel counts.
    const sf_count_t kBlockFrames = std::max<sf_count_t>(1, (1 << 18) / info.channels);
    clip->samples.reserve(std::size_t(std::min<sf_count_t>(info.frames, kBlockFrames)) * channels);
    sf_count_t got = 0;
    while (got < info.frames) {
        sf_count_t want = std::min(kBlockFrames, info.frames - got);
        clip->samples.resize(std::size_t(got + want) * channels);
        sf_count_t read = sf_readf_float(file, clip->samples.data() + std::size_t(got) * channels, want);
        if (read > 0) got += read;
        // A short read means the data ended or an error occurred; the check after the loop tells
        // the two apart.
        if (read < want || sf_error(file) != SF_ERR_NO_ERROR) break;
    }
    // Cuts off the part of the last block that was never filled.
    clip->samples.resize(std::size_t(got) * channels);
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        Log::Errorf("Audio clip {}: corrupt ({})", what, sf_strerror(file));
        return nullptr;
    }
    if (got <= 0) {
        Log::Errorf("Audio clip {}: holds no readable sound", what);
        return nullptr;
    }
    if (got < info.frames) {
        // A short file (a cut-off download) plays what it has rather than silence at the end.
        Log::Warningf("Audio clip {}: ends early, {} of {} frames read", what, static_cast<long long>(got),
                      static_cast<long long>(info.frames));
    }
    clip->samples.shrink_to_fit();
    return clip;
}

// libsndfile virtual I/O over a byte span.
struct Memory {
    std::span<const std::byte> bytes;
    // Stays within 0..size: MemSeek refuses targets outside and MemRead clamps its count.
    sf_count_t pos = 0;
};
sf_count_t MemLength(void* u) {
    return sf_count_t(static_cast<Memory*>(u)->bytes.size());
}
// In 100 bytes, SEEK_END with -10 goes to 90, while SEEK_END with +1 returns -1 and leaves the
// position alone. The position just past the last byte is allowed.
sf_count_t MemSeek(sf_count_t offset, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
    sf_count_t to = base + offset;
    if (to < 0 || to > sf_count_t(m->bytes.size())) return -1;
    m->pos = to;
    return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<Memory*>(u);
    // At position 90 of 100, a request for 20 bytes gets 10; at the end it gets 0.
    sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->pos, 0, count);
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, std::size_t(n));
    m->pos += n;
    return n;
}
// Fills the write slot of the I/O table; the file is opened for reading only.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemTell(void* u) {
    return static_cast<Memory*>(u)->pos;
}

// Keyed by the path of the file found. The weak pointers let a clip be freed once its last user
// drops it.
std::map<std::string, std::weak_ptr<AudioClip>>& ClipCache() {
    static std::map<std::string, std::weak_ptr<AudioClip>> cache;
    return cache;
}

// The error text in LoadResource spells out this list, so change both together.
const std::vector<std::string_view> kClipExtensions = {".wav", ".ogg", ".flac", ".mp3"};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
        Log::Errorf("AudioClip.Create \"{}\": length ({}), channels ({}) and frequency ({}) must be above 0",
                    name, lengthSamples, channels, frequency);
        return nullptr;
    }
    // The same limit as for decoded files, again divided so that the product cannot overflow.
    if (lengthSamples > kMaxSampleValues / channels) {
        Log::Errorf("AudioClip.Create \"{}\": too long ({} frames)", name, lengthSamples);
        return nullptr;
    }
    // resourcePath stays empty, so the codec writes such a clip as null.
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    clip->samples.assign(std::size_t(lengthSamples) * std::size_t(channels), 0.0f);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view resourcePath) {
    auto file = Resources::Find(resourcePath, kClipExtensions);
    if (!file) {
        Log::Errorf("Audio clip \"{}\" not found in the resources (tried .wav, .ogg, .flac, .mp3)",
                    resourcePath);
        return nullptr;
    }
    auto& cache = ClipCache();
    std::string key = file->string();
    // An entry whose clip has been freed falls through to a new load.
    if (auto it = cache.find(key); it != cache.end())
        if (auto clip = it->second.lock()) return clip;
    auto clip = LoadAudioClip(*file);
    // A failure is not remembered, so the next call tries the file again.
    if (!clip) return nullptr;
    clip->resourcePath = std::string(resourcePath);
    // Dropping expired entries whenever a clip is added keeps the table from growing with clips no
    // longer in use.
    std::erase_if(cache, [](auto& entry) { return entry.second.expired(); });
    cache[key] = clip;
    return clip;
}

float AudioClip::length() const {
    // 22,050 frames at 44,100 Hz last 0.5 seconds. A clip with no frequency set has length 0
    // instead of dividing by zero.
    return frequency > 0 ? float(samplesCount()) / float(frequency) : 0.0f;
}

int AudioClip::samplesCount() const {
    return channels > 0 ? int(samples.size() / std::size_t(channels)) : 0;
}

bool AudioClip::GetData(std::span<float> data, int offsetFrames) const {
    if (channels <= 0 || offsetFrames < 0) return false;
    std::size_t start = std::size_t(offsetFrames) * std::size_t(channels);
    // Compares with the space left instead of adding, which could wrap around. With 100 stereo
    // frames, offset 90 starts at value 180, so 20 values fit and 21 are refused with nothing
    // copied.
    if (start > samples.size() || data.size() > samples.size() - start) return false;
    std::copy_n(samples.begin() + std::ptrdiff_t(start), data.size(), data.begin());
    return true;
}

// Never grows the clip. Clips are shared, so the new samples reach every holder.
bool AudioClip::SetData(std::span<const float> data, int offsetFrames) {
    if (channels <= 0 || offsetFrames < 0) return false;
    std::size_t start = std::size_t(offsetFrames) * std::size_t(channels);
    if (start > samples.size() || data.size() > samples.size() - start) return false;
    std::copy(data.begin(), data.end(), samples.begin() + std::ptrdiff_t(start));
    return true;
}

std::shared_ptr<AudioClip> LoadAudioClip(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code overload turns a failed lookup into false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Errorf("Audio clip {}: no such file", path.string());
        return nullptr;
    }
    // libsndfile expects a zeroed format field when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return ReadOpened(file, info, path.stem().string(), path.string());
}

std::shared_ptr<AudioClip> DecodeAudioClip(std::span<const std::byte> bytes, std::string name) {
    if (bytes.empty()) {
        Log::Errorf("Audio clip {}: no data", name);
        return nullptr;
    }
    // Both this and the caller's bytes are only borrowed by the handle, and must last until
    // ReadOpened has closed it.
    Memory memory{bytes};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    // A copy, because `name` is moved away in the same call.
    std::string what = name;
    return ReadOpened(file, info, std::move(name), what);
}

bool Codec<std::shared_ptr<AudioClip>>::Read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx) {
    // Cleared first, so a failed read leaves no old clip behind.
    v.reset();
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return true;
    if (!j.is_string())
        return ctx.Fail(ctx.Where() + ": expected the resource path of an audio clip, found " + JsonKind(j));
    const auto& path = j.get_ref<const std::string&>();
    v = AudioClip::LoadResource(path);
    if (!v) return ctx.Fail(ctx.Where() + ": no readable audio clip \"" + path + "\" in the resources");
    return true;
}

Json Codec<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& v) {
    if (!v || v->resourcePath.empty()) return nullptr;
    return v->resourcePath;
}

}  // namespace engine
