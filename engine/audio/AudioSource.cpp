#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr float kSilenceDb = -80.0f;

float ToDb(float linear) {
    return linear > 0 ? 20.0f * std::log10(linear) : -std::numeric_limits<float>::infinity();
}

std::uint64_t NextPlaybackId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("outputMixer", &AudioSource::outputMixer)
        .field("outputParameter", &AudioSource::outputParameter);
    s.op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warningf("AudioSource on {}: cannot play while disabled or inactive", object().Path());
        return;
    }
    time_ = 0;
    paused_ = false;
    playingClip_ = clip;
    playing_ = clip != nullptr;
    playbackId_ = NextPlaybackId();
    playbackStart_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot) {
        Log::Warningf("AudioSource on {}: PlayOneShot without a clip", object().Path());
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warningf("AudioSource on {}: cannot play while disabled or inactive", object().Path());
        return;
    }
    float length = shot->length();
    oneShots_.push_back({std::move(shot), volumeScale, length, NextPlaybackId()});
}

void AudioSource::SwapClip(std::shared_ptr<AudioClip> next) {
    if (mainClipPlaying() && next != clip) {
        oneShots_.push_back({playingClip_, 1.0f, std::max(playingClip_->length() - time_, 0.0f), playbackId_});
        playing_ = false;
        paused_ = false;
        playingClip_.reset();
        time_ = 0;
    }
    clip = std::move(next);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    playingClip_.reset();
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    return (playing_ && clip && clip == playingClip_) || !oneShots_.empty();
}

void AudioSource::SetTime(float seconds) {
    float length = clip ? clip->length() : 0.0f;
    time_ = !std::isfinite(seconds) || length <= 0 ? 0.0f
                                                   : std::clamp(seconds, 0.0f, std::nextafter(length, 0.0f));
    playbackId_ = NextPlaybackId();
    playbackStart_ = time_;
}

float AudioSource::effectiveGainDb() const {
    if (mute) return kSilenceDb;
    float db = ToDb(volume) + ToDb(AudioListener::volume);
    float mixerDb = 0;
    if (outputMixer && !outputParameter.empty() && outputMixer->GetFloat(outputParameter, mixerDb))
        db += mixerDb;
    return std::isfinite(db) ? std::max(db, kSilenceDb) : kSilenceDb;
}

float AudioSource::rate() const {
    return std::isfinite(pitch) ? std::max(pitch, 0.0f) : 0.0f;
}

void AudioSource::Advance(float seconds) {
    if (paused_ || seconds <= 0) return;
    float step = seconds * rate();
    if (playing_) {
        // A clip swapped or removed under a playing source ends that playback.
        if (!clip || clip != playingClip_) {
            playing_ = false;
            time_ = 0;
            playingClip_.reset();
        } else {
            float length = clip->length();
            time_ += step;
            if (time_ >= length) {
                if (loop && length > 0) {
                    time_ = std::fmod(time_, length);
                } else {
                    playing_ = false;
                    time_ = 0;
                    playingClip_.reset();
                }
            }
        }
    }
    for (auto& v : oneShots_) v.remaining -= step;
    std::erase_if(oneShots_, [](const OneShot& v) { return v.remaining <= 0; });
}

void AudioSource::OnEnable() {
    AudioSystem::Add(engine(), *this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    AudioSystem::Remove(engine(), *this);
}

}  // namespace engine
