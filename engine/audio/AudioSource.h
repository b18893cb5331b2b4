#pragma once
// Plays a clip. Playback advances on the null output device by unscaled frame time × pitch in the
// animate phase: a non-looping source stops at the end of its clip, a looping one wraps; one-shots
// play beside the main clip and end on their own. Nothing reaches a speaker in this build.
//
// A disabled source (or one on an inactive object) cannot play; disabling a source stops it, and with
// playOnAwake it starts again each time it is enabled.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

class AudioSource : public Component {
  public:
    static void Describe(Schema<AudioSource>& s);

    // From the start of `clip`.
    void Play();
    // Plays `clip` once beside the main clip, scaled by `volumeScale`; `clip` and `time` are untouched.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Gives the source `next` as its clip and neither plays nor stops: a main clip that is sounding goes on
    // to its end (as a one-shot of the same playback, so an output device does not restart it), and the
    // next Play() starts `next`.
    void SwapClip(std::shared_ptr<AudioClip> next);
    // Stops the main clip and every one-shot; `time` goes back to 0.
    void Stop();
    void Pause();
    void UnPause();

    // The main clip or a one-shot is sounding (false while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    float time() const { return time_; }
    // Seconds into the clip, kept inside [0, length).
    void SetTime(float seconds);

    // The level the source would sound at: the output mixer's parameter (0 dB without one) +
    // 20·log10(volume) + 20·log10(AudioListener::volume); silence (muted, zero volume) reads as -80 dB.
    float effectiveGainDb() const;

    // Called by the audio system each frame with unscaled seconds.
    void Advance(float seconds);

    // What an output device reads to sound the source. A playback id names one run of the main clip
    // from one place: Play() and SetTime() start a new one, so a device that knows the id keeps its own
    // position and one that does not starts at playbackStart(). Ids are unique in the process.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        float remaining = 0;  // seconds
        std::uint64_t id = 0;
    };
    bool mainClipPlaying() const { return playing_ && clip && clip == playingClip_; }
    std::uint64_t playbackId() const { return playbackId_; }
    float playbackStart() const { return playbackStart_; }
    std::span<const OneShot> oneShots() const { return oneShots_; }
    float playbackRate() const { return rate(); }

    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // linear, 0..1
    float pitch = 1.0f;   // playback speed; below 0 reads as 0 (no reverse playback)
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    std::shared_ptr<AudioMixer> outputMixer;
    std::string outputParameter;  // e.g. "MusicVolume"

  private:
    float rate() const;

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::shared_ptr<AudioClip> playingClip_;  // the clip Play() started; a new `clip` stops playback
    std::uint64_t playbackId_ = 0;
    float playbackStart_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
