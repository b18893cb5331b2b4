#pragma once
// Turns the playing sources into interleaved float samples at an output device's rate and channels.
//
// Two threads share it. The main thread calls Sync() once a frame with every enabled source; the audio
// thread calls Render() for each buffer the device wants. The caller keeps the two apart with the
// device's own lock (Sync only edits the voice table, so the lock is held for a few microseconds).
// Render() never allocates and never releases a clip: voices keep their clips alive, and only Sync
// (on the main thread) drops a voice and with it possibly the last reference to its clip.
//
// Each voice plays from its own position at the device's pace; the engine's view of time (a source's
// time, the end of a clip, a loop) stays with the null device's bookkeeping in the animate phase. A
// voice starts where its source's playback began (Play, SetTime) and is dropped once the source no
// longer lists that playback. Clips are resampled by linear interpolation (clip rate × pitch). A level
// that changes while a voice plays ramps over 256 frames.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

class AudioRenderer {
  public:
    AudioRenderer(int deviceFrequency, int deviceChannels);

    // Main thread. `paused` holds every voice where it is (AudioListener::pause).
    void Sync(std::span<AudioSource* const> sources, bool paused);
    // Audio thread: writes `frames` frames (frames × channels values) into `out`.
    void Render(float* out, int frames);

    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    std::size_t voiceCount() const { return voices_.size(); }

  private:
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per device frame
        float gain = 1;       // linear
        float applied = 0;    // the gain the last buffer ended at
        bool fresh = false;   // not mixed yet: starts at its gain, without a ramp
        bool loop = false;
        bool paused = false;
        bool finished = false;  // a non-looping voice that reached its end
        bool seen = false;
        void StartAtGain() {
            if (fresh) applied = gain;
            fresh = false;
        }
    };
    static constexpr int kRampFrames = 256;
    Voice& Find(std::uint64_t id, const std::shared_ptr<AudioClip>& clip, float startSeconds);
    void Mix(Voice& v, float* out, int frames);

    int frequency_;
    int channels_;
    std::vector<Voice> voices_;
};

// 10^(dB/20); the engine's floor of -80 dB (and below) is silence.
float GainFromDb(float dB);

}  // namespace engine
