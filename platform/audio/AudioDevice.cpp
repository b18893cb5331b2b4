/*
 * Connects the engine's audio to SDL playback and capture devices, whose callbacks run on SDL's
 * audio thread. For output, Update hands the playing sources to the renderer under the device lock
 * and Callback mixes from it. For capture, Callback fills a ring and Read empties it, with two
 * atomic counters in place of a lock. Both classes hold an SdlAudioUser, and their destructors
 * close the device before that member releases the subsystem.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"

namespace platform {
namespace {

// The rate asked for; the device may choose another, and the renderer then follows that one.
constexpr int kOutputFrequency = 48000;
constexpr int kOutputFrames = 1024;  // about 21 ms at 48 kHz
constexpr int kCaptureFrames = 1024;

// Gives 1 for 0. A microphone at 16000 Hz asks for 16000 * 2 + 1024 = 33024 samples and gets
// 65536.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

// ---- SDL's audio subsystem ----

SdlAudioUser::SdlAudioUser() {
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok_) error_ = SDL_GetError();
}

SdlAudioUser::~SdlAudioUser() {
    // Only a successful init is undone, which keeps SDL's count of users balanced.
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- Output ----

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(const std::string& device, std::string& error) {
    // The constructor is private, which rules out make_shared. Each early return below destroys
    // the object and with it the hold on the subsystem.
    std::shared_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    if (!out->sdl_.ok()) {
        error = "SDL audio: " + out->sdl_.error();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kOutputFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kOutputFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = out.get();
    // SDL converts format and channel count for us; the rate we follow ourselves (the mixer resamples
    // each clip once, straight to the device's rate).
    out->device_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (out->device_ == 0) {
        error = std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "SDL") + ": " +
                SDL_GetError();
        return nullptr;
    }
    out->deviceName_ = device.empty() ? "the default device" : device;
    // Must exist before the device is unpaused, because Callback uses it unchecked. SDL opens
    // devices paused, so no callback comes earlier. The rate is the one obtained, the channel
    // count the one requested, as SDL converts channels.
    out->renderer_ = std::make_unique<engine::AudioRenderer>(have.freq, want.channels);
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Waits for the audio thread, so no callback runs on a dead object.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlAudioOutput::Update(std::span<engine::AudioSource* const> sources, bool paused) {
    // The lock keeps Callback from running while Sync changes what it renders from.
    SDL_LockAudioDevice(device_);
    renderer_->Sync(sources, paused);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const int frameBytes = int(sizeof(float)) * out->renderer_->channels();
    // Stereo float takes 8 bytes a frame, so a buffer of 8192 bytes holds 1024 frames. Bytes
    // beyond the last whole frame are silenced below.
    const int frames = bytes / frameBytes;
    out->renderer_->Render(reinterpret_cast<float*>(stream), frames);
    if (bytes > frames * frameBytes)
        std::memset(stream + frames * frameBytes, 0, std::size_t(bytes - frames * frameBytes));
    out->framesRendered_.fetch_add(std::uint64_t(frames), std::memory_order_release);
}

bool OpenAudioOutput(engine::Engine& engine, const engine::Settings& settings) {
    const std::string device = settings.GetString("audio.device");
    std::string error;
    auto out = SdlAudioOutput::Open(device, error);
    if (!out) {
        engine::Log::Warningf("Audio: no sound device ({}); the app runs without sound", error);
        return false;
    }
    // Logged before the move, which leaves the pointer empty.
    engine::Log::Infof("Audio: sound plays through {} at {} Hz", out->deviceName(), out->frequency());
    engine::AudioSystem::SetOutput(engine, std::move(out));
    return true;
}

// ---- Capture ----

SdlMicrophone::SdlMicrophone() = default;

SdlMicrophone::~SdlMicrophone() {
    Close();
}

std::vector<std::string> SdlMicrophone::devices() {
    std::vector<std::string> names;
    if (!sdl_.ok()) return names;
    // The 1 selects capture devices. A negative count, SDL's answer when it cannot list them,
    // leaves the result empty.
    const int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return names;
}

std::string SdlMicrophone::defaultDevice() {
    if (!sdl_.ok()) return {};
    char* name = nullptr;
    SDL_AudioSpec format{};
    if (SDL_GetDefaultAudioInfo(&name, &format, 1) == 0 && name) {
        std::string result = name;
        // SDL allocates the name and the caller has to free it, hence the copy first.
        SDL_free(name);
        return result;
    }
    return CaptureBackend::defaultDevice();
}

bool SdlMicrophone::Open(const std::string& device, int frequency) {
    // Stops any earlier recording first, so no callback is using the ring or the counters while
    // they are reset.
    Close();
    if (!sdl_.ok()) {
        engine::Log::Errorf("Microphone: SDL audio is not available ({})", sdl_.error());
        return false;
    }
    // Two seconds of slack for a main thread that stalls; what does not fit is dropped and counted.
    ring_.assign(PowerOfTwoAtLeast(std::size_t(frequency) * 2 + kCaptureFrames), 0.0f);
    written_.store(0);
    read_.store(0);
    dropped_.store(0);
    droppedLogged_ = 0;
    SDL_AudioSpec want{}, have{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kCaptureFrames;
    want.callback = &SdlMicrophone::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts whatever the device gives to mono float at `frequency`.
    device_ = SDL_OpenAudioDevice(device.c_str(), 1, &want, &have, 0);
    if (device_ == 0) {
        engine::Log::Errorf("Microphone: cannot open \"{}\" ({})", device, SDL_GetError());
        return false;
    }
    // Capture starts here, once the ring has its size.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlMicrophone::Close() {
    // Makes repeated calls harmless: Open and the destructor both call this whether or not a
    // device is open.
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlMicrophone::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* mic = static_cast<SdlMicrophone*>(self);
    const auto* samples = reinterpret_cast<const float*>(stream);
    const std::size_t n = std::size_t(bytes) / sizeof(float);
    const std::size_t capacity = mic->ring_.size();
    // The counters only grow and are masked when indexing, so w - r is the number of unread
    // samples. With capacity 65536 and 65000 unread, 536 of 1024 new samples fit and 488 are
    // dropped.
    const std::size_t w = mic->written_.load(std::memory_order_relaxed);
    // Pairs with the release in Read: a slot is reused only after its old sample has been copied
    // out.
    const std::size_t r = mic->read_.load(std::memory_order_acquire);
    const std::size_t fits = std::min(n, capacity - (w - r));
    for (std::size_t i = 0; i < fits; ++i) mic->ring_[(w + i) & (capacity - 1)] = samples[i];
    // Stored after the samples are written, so a reader that sees the new count also sees the
    // data.
    mic->written_.store(w + fits, std::memory_order_release);
    if (fits < n) mic->dropped_.fetch_add(n - fits, std::memory_order_relaxed);
}

// Appends everything captured since the last call; the requested duration is ignored.
void SdlMicrophone::Read(float, std::vector<float>& out) {
    if (device_ == 0) return;
    const std::size_t capacity = ring_.size();
    const std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t w = written_.load(std::memory_order_acquire);
    for (std::size_t i = r; i != w; ++i) out.push_back(ring_[i & (capacity - 1)]);
    read_.store(w, std::memory_order_release);
    // Once per recording: a driver that delivers faster than real time would repeat it every frame.
    if (droppedLogged_ == 0 && dropped_.load(std::memory_order_relaxed) > 0) {
        engine::Log::Warning("Microphone: samples were lost while the app was busy");
        droppedLogged_ = 1;
    }
}

bool OpenMicrophone(engine::Engine& engine) {
    auto mic = std::make_unique<SdlMicrophone>();
    auto names = mic->devices();
    // Also the case when SDL audio failed to start, since devices() then returns an empty list.
    if (names.empty()) {
        engine::Log::Warning("Microphone: no capture device; recordings stay silent");
        engine::Microphone::Of(engine).SetBackend(nullptr);
        return false;
    }
    engine::Microphone::Of(engine).SetBackend(std::move(mic));
    return true;
}

}  // namespace platform
