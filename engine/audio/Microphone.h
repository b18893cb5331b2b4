#pragma once
// The engine's microphone. Start() hands out a clip of the full length at once; the microphone fills it
// on the main thread in the input phase of each frame with what the capture backend heard since the
// last frame, so app code reads a clip that only changes between frames. A looping recording writes
// the clip as a ring; a non-looping one stops by itself when the clip is full. One recording at a time.
//
// Backends: none (no devices: Start gives nothing), SDL capture and its disk driver (platform/audio),
// and FileMicrophone, which plays a WAV file as what the microphone hears, paced by game time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Engine;

class CaptureBackend {
  public:
    virtual ~CaptureBackend() = default;
    virtual std::vector<std::string> devices() = 0;
    // The device Start("") records from; "" when there is none.
    virtual std::string defaultDevice();
    // Begins hearing `device` (one of devices()) as mono samples at `frequency`. False, logged, when
    // it cannot.
    virtual bool Open(const std::string& device, int frequency) = 0;
    // Appends to `out` what was heard since the last call; `seconds` is the frame's unscaled time.
    virtual void Read(float seconds, std::vector<float>& out) = 0;
    virtual void Close() = 0;
};

class Microphone {
  public:
    static Microphone& Of(Engine& engine);

    // Null: no microphone (an empty device list). A recording in progress ends.
    void SetBackend(std::unique_ptr<CaptureBackend> backend);
    CaptureBackend* backend() { return backend_.get(); }

    std::vector<std::string> devices();
    std::string defaultDevice();

    // Records `device` ("" = the default device) into a silent clip of lengthSeconds × frequency
    // samples, mono. Null (logged) without a device, for an unknown one, for a length or frequency that
    // is not positive, or when the device cannot be opened. A running recording ends first.
    std::shared_ptr<AudioClip> Start(std::string_view device, bool loop, int lengthSeconds, int frequency);
    // "" asks about whichever device records.
    bool IsRecording(std::string_view device = {}) const;
    // The next sample the recording writes, in [0, clip length); 0 when not recording.
    int GetPosition(std::string_view device = {}) const;
    void End(std::string_view device = {});

    // The input-phase step (public for the engine hook).
    void Pump(float seconds);

  private:
    bool Matches(std::string_view device) const;

    std::unique_ptr<CaptureBackend> backend_;
    std::shared_ptr<AudioClip> clip_;
    std::string device_;
    bool recording_ = false;
    bool loop_ = false;
    int position_ = 0;
    std::vector<float> heard_;
};

}  // namespace engine
