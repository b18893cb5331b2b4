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
    v.fresh = true;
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
            v.StartAtGain();
            v.loop = s->loop;
            v.paused = held;
            v.step = double(v.clip->frequency) * rate / frequency_;
        }
        for (const auto& shot : s->oneShots()) {
            if (!usable(shot.clip)) continue;
            Voice& v = Find(shot.id, shot.clip, 0);
            v.seen = true;
            v.gain = gain * std::max(shot.volumeScale, 0.0f);
            v.StartAtGain();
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

namespace {

// One device frame from clip frame `pos` (interpolated towards the next frame, which for the last frame
// is the first again in a loop and silence otherwise).
inline void MixFrame(const float* data, int length, int cc, bool loop, double pos, float gain, float* o,
                     int channels) {
    const int i0 = int(pos);
    const float frac = float(pos - i0);
    const bool past = i0 + 1 >= length;
    const float* a = data + std::size_t(i0) * cc;
    const float* b = data + std::size_t(past ? 0 : i0 + 1) * cc;
    auto at = [&](int c) {
        const float next = past && !loop ? 0.0f : b[c];
        return a[c] + (next - a[c]) * frac;
    };
    if (channels == 1) {
        float sum = 0;
        for (int c = 0; c < cc; ++c) sum += at(c);
        o[0] += gain * sum / float(cc);
    } else if (cc == 1) {
        const float value = gain * at(0);
        for (int c = 0; c < channels; ++c) o[c] += value;
    } else {
        for (int c = 0; c < std::min(cc, channels); ++c) o[c] += gain * at(c);
    }
}

}  // namespace

void AudioRenderer::Mix(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const float* data = clip.samples.data();
    const int length = clip.samplesCount();
    const int cc = clip.channels;
    const double end = length;
    const double step = v.step;
    double pos = v.position;
    int f = 0;
    if (v.applied != v.gain) {
        // A level that changes (a fade, a mute) moves there over a few milliseconds instead of
        // stepping, which would click.
        const int ramp = std::min(frames, kRampFrames);
        const float from = v.applied;
        for (; f < ramp; ++f) {
            if (pos >= end) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                pos = std::fmod(pos, end);
            }
            const float g = from + (v.gain - from) * float(f + 1) / float(ramp);
            MixFrame(data, length, cc, v.loop, pos, g, out + std::size_t(f) * channels_, channels_);
            pos += step;
        }
        v.applied = v.gain;
        if (v.finished) {
            v.position = pos;
            return;
        }
    }
    if (v.gain <= 0.0f) {
        // Silent (muted, at the floor) but time goes on.
        pos += step * (frames - f);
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
    while (f < frames) {
        if (pos >= end) {
            if (!v.loop) {
                v.finished = true;
                break;
            }
            pos = std::fmod(pos, end);
        }
        // Frames that stay clear of the clip's last frame need no wrap or end test; one frame of margin
        // keeps rounding in the running position from reaching past the data.
        int clear = frames - f;
        if (step > 0)
            clear = int(std::min<double>(clear, std::ceil((end - 1 - pos) / step) - 1));
        else if (pos >= end - 1)
            clear = 0;  // standing still (pitch 0) on the last frame
        if (clear <= 0) {
            MixFrame(data, length, cc, v.loop, pos, gain, out + std::size_t(f) * channels_, channels_);
            pos += step;
            ++f;
            continue;
        }
        float* o = out + std::size_t(f) * channels_;
        if (cc == 1 && channels_ == 2) {
            for (int k = 0; k < clear; ++k, pos += step, o += 2) {
                const int i = int(pos);
                const float frac = float(pos - i);
                const float value = gain * (data[i] + (data[i + 1] - data[i]) * frac);
                o[0] += value;
                o[1] += value;
            }
        } else if (cc == 2 && channels_ == 2) {
            for (int k = 0; k < clear; ++k, pos += step, o += 2) {
                const int i = int(pos);
                const float frac = float(pos - i);
                const float* a = data + 2 * std::size_t(i);
                o[0] += gain * (a[0] + (a[2] - a[0]) * frac);
                o[1] += gain * (a[1] + (a[3] - a[1]) * frac);
            }
        } else {
            for (int k = 0; k < clear; ++k, pos += step, o += channels_)
                MixFrame(data, length, cc, v.loop, pos, gain, o, channels_);
        }
        f += clear;
    }
    v.position = pos;
}

}  // namespace engine
