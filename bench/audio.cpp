// Mixing 32 playing sources into a 48 kHz stereo device, as the SDL output's callback does it, for one
// second of sound at a time (47 buffers of 1024 frames, and the 60 frame syncs of that second). The
// "core_percent" counter is the share of one core that second of sound costs. The peer is a plain loop
// that only copies the same samples (32 sources × 48000 frames × 2 channels) into the buffers, with
// neither levels, resampling nor loops, in the same run.
#include "engine/audio/Audio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/audio/AudioRenderer.h"
#include "engine/core/Engine.h"

namespace {

constexpr int kSources = 32;
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBuffer = 1024;
constexpr int kBuffersPerSecond = (kRate + kBuffer - 1) / kBuffer;

std::shared_ptr<engine::AudioClip> Tone(int index) {
    // The app's clips: 44.1 kHz and 22.05 kHz, mono and stereo, a few seconds each.
    const int rate = index % 3 == 0 ? 22050 : index % 3 == 1 ? 44100 : 48000;
    const int channels = index % 2 == 0 ? 1 : 2;
    auto clip = engine::AudioClip::Create("tone", rate * 3, channels, rate);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.1f * std::sin(float(i) * 0.01f * float(index + 1));
    return clip;
}

void SetCorePercent(benchmark::State& state, double secondsSpent) {
    state.counters["core_percent"] = benchmark::Counter(100.0 * secondsSpent / double(state.iterations()));
}

void MixThirtyTwoSources(benchmark::State& state) {
    engine::Engine engine;
    engine::AudioSystem::Attach(engine);
    auto mixer =
        std::make_shared<engine::AudioMixer>("Bench", std::map<std::string, float>{{"SFXVolume", -6}});
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < kSources; ++i) {
        auto* s = engine.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
        s->clip = Tone(i);
        s->loop = true;
        s->volume = 0.5f;
        if (i % 2) {
            s->outputMixer = mixer;
            s->outputParameter = "SFXVolume";
        }
        s->Play();
        sources.push_back(s);
    }
    engine::AudioRenderer renderer(kRate, kChannels);
    std::vector<float> buffer(std::size_t(kBuffer) * kChannels);
    double spent = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < 60; ++f) renderer.Sync(sources, false);
        for (int b = 0; b < kBuffersPerSecond; ++b) renderer.Render(buffer.data(), kBuffer);
        benchmark::DoNotOptimize(buffer.data());
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (renderer.voiceCount() != kSources) state.SkipWithError("not every source was mixed");
    SetCorePercent(state, spent);
}
BENCHMARK(MixThirtyTwoSources)->Unit(benchmark::kMicrosecond);

void PeerCopyThirtyTwoSources(benchmark::State& state) {
    std::vector<std::vector<float>> clips;
    for (int i = 0; i < kSources; ++i)
        clips.emplace_back(std::size_t(kRate) * kChannels * 3, 0.01f * float(i));
    std::vector<float> buffer(std::size_t(kBuffer) * kChannels);
    double spent = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::size_t offset = 0;
        for (int b = 0; b < kBuffersPerSecond; ++b, offset += buffer.size())
            for (auto& clip : clips) {
                const float* from = clip.data() + offset;
                for (std::size_t k = 0; k < buffer.size(); ++k) buffer[k] = from[k];
                benchmark::DoNotOptimize(buffer.data());
            }
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetCorePercent(state, spent);
}
BENCHMARK(PeerCopyThirtyTwoSources)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
