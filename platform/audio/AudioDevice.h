#pragma once
// The SDL sound devices behind the engine's audio: the output that mixes every playing source on SDL's
// audio thread, and the microphone's capture. SDL picks its driver from SDL_AUDIODRIVER (tests use
// "disk": playback written to SDL_DISKAUDIOFILE, capture read from SDL_DISKAUDIOFILEIN).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioRenderer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Microphone.h"

namespace engine {
class Engine;
class Settings;
}  // namespace engine

namespace platform {

// Sounds the engine's sources through the device named by the audio.device setting ("" = the system's
// default). Without a usable device it logs one line and leaves the null device in place (false).
bool OpenAudioOutput(engine::Engine& engine, const engine::Settings& settings);
// Puts the engine's microphone on SDL capture; with no capture device it logs one line and leaves the
// microphone without devices (false).
bool OpenMicrophone(engine::Engine& engine);

// Keeps SDL's audio subsystem initialised while alive (SDL counts the users).
class SdlAudioUser {
  public:
    SdlAudioUser();
    ~SdlAudioUser();
    SdlAudioUser(const SdlAudioUser&) = delete;
    SdlAudioUser& operator=(const SdlAudioUser&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

  private:
    bool ok_ = false;
    std::string error_;
};

class SdlAudioOutput : public engine::AudioOutput {
  public:
    // Opens `device` ("" = default) as float stereo, 48 kHz unless the device prefers another rate.
    // Null with `error` set when there is no such device or the driver fails.
    static std::shared_ptr<SdlAudioOutput> Open(const std::string& device, std::string& error);
    ~SdlAudioOutput() override;

    void Update(std::span<engine::AudioSource* const> sources, bool paused) override;

    int frequency() const { return renderer_->frequency(); }
    int channels() const { return renderer_->channels(); }
    // Frames the audio thread has mixed so far.
    std::uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
    const std::string& deviceName() const { return deviceName_; }

  private:
    SdlAudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    SdlAudioUser sdl_;
    std::uint32_t device_ = 0;
    std::string deviceName_;
    std::unique_ptr<engine::AudioRenderer> renderer_;
    std::atomic<std::uint64_t> framesRendered_{0};
};

// Capture through SDL: the audio thread writes into a ring that the main thread drains each frame.
class SdlMicrophone : public engine::CaptureBackend {
  public:
    SdlMicrophone();
    ~SdlMicrophone() override;

    std::vector<std::string> devices() override;
    std::string defaultDevice() override;
    bool Open(const std::string& device, int frequency) override;
    void Read(float seconds, std::vector<float>& out) override;
    void Close() override;

  private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    SdlAudioUser sdl_;
    std::uint32_t device_ = 0;
    // Single producer (audio thread), single consumer (main thread); capacity a power of two.
    std::vector<float> ring_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::uint64_t droppedLogged_ = 0;
};

}  // namespace platform
