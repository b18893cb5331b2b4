#include "engine/audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace engine {

float GainFromDb(float dB) {
    if (!std::isfinite(dB) || dB <= -80.0f) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

AudioRenderer::AudioRenderer(int deviceFrequency, int deviceChannels)
    : frequency_(std::max(deviceFrequency, 1)), channels_(std::max(deviceChannels, 1)) {
    voices_.reserve(64);
}

AudioRenderer::Voice& AudioRenderer::Find(std::uint64_t id, const std::shared_ptr<AudioClip>& clip,
                                          float startSeconds) {
    for (auto& v : voices_)
        if (v.id == id && v.clip == clip) return v;
    Voice& v = voices_.emplace_back();
    v.id = id;
    v.clip = clip;
    v.position = std::max(0.0, double(startSeconds) * clip->frequency);
    return v;
}

void AudioRenderer::Sync(std::span<AudioSource* const> sources, bool paused) {
    for (auto& v : voices_) v.seen = false;
    auto usable = [](const std::shared_ptr<AudioClip>& c) {
        return c && c->frequency > 0 && c->channels > 0 && c->samplesCount() > 0;
    };
    for (AudioSource* s : sources) {
        if (!s) continue;
        const float gain = GainFromDb(s->effectiveGainDb());
        const double rate = s->playbackRate();
        const bool held = paused || s->isPaused();
        if (s->mainClipPlaying() && usable(s->clip)) {
            Voice& v = Find(s->playbackId(), s->clip, s->playbackStart());
            v.seen = true;
            v.gain = gain;
            v.loop = s->loop;
            v.paused = held;
            v.step = double(v.clip->frequency) * rate / frequency_;
        }
        for (const auto& shot : s->oneShots()) {
            if (!usable(shot.clip)) continue;
            Voice& v = Find(shot.id, shot.clip, 0);
            v.seen = true;
            v.gain = gain * std::max(shot.volumeScale, 0.0f);
            v.loop = false;
            v.paused = held;
            v.step = double(v.clip->frequency) * rate / frequency_;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.seen; });
}

void AudioRenderer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + std::size_t(frames) * channels_, 0.0f);
    for (auto& v : voices_)
        if (!v.paused && !v.finished) Mix(v, out, frames);
    for (int i = 0, n = frames * channels_; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioRenderer::Mix(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const float* data = clip.samples.data();
    const int length = clip.samplesCount();
    const int cc = clip.channels;
    const double end = length;
    double pos = v.position;
    if (v.gain <= 0.0f) {
        // Silent (muted, at the floor) but time goes on.
        pos += v.step * frames;
        if (pos >= end) {
            if (v.loop)
                pos = std::fmod(pos, end);
            else
                v.finished = true;
        }
        v.position = pos;
        return;
    }
    const float gain = v.gain;
    for (int f = 0; f < frames; ++f) {
        if (pos >= end) {
            if (!v.loop) {
                v.finished = true;
                break;
            }
            pos = std::fmod(pos, end);
        }
        const int i0 = int(pos);
        const float frac = float(pos - i0);
        int i1 = i0 + 1;
        // The frame after the last is the first again for a loop, silence otherwise.
        const bool past = i1 >= length;
        if (past) i1 = 0;
        const float* a = data + std::size_t(i0) * cc;
        const float* b = data + std::size_t(i1) * cc;
        float* o = out + std::size_t(f) * channels_;
        if (channels_ == 1) {
            float sum = 0;
            for (int c = 0; c < cc; ++c) {
                float next = past && !v.loop ? 0.0f : b[c];
                sum += a[c] + (next - a[c]) * frac;
            }
            o[0] += gain * sum / float(cc);
        } else {
            for (int c = 0; c < channels_; ++c) {
                if (cc > 1 && c >= cc) break;
                const int k = cc == 1 ? 0 : c;
                float next = past && !v.loop ? 0.0f : b[k];
                o[c] += gain * (a[k] + (next - a[k]) * frac);
            }
        }
        pos += v.step;
    }
    v.position = pos;
}

}  // namespace engine
