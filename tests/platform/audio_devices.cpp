// The SDL sound devices through SDL's file-backed "disk" driver: what the sources play is found, sample
// for sample, in the driver's output file; what the microphone hears comes from its input file. SDL
// reads the driver's variables when the device opens, so each test sets them before it opens one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/Microphone.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/audio/AudioDevice.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace engine;
using platform::SdlAudioOutput;
using platform::SdlMicrophone;
using namespace platform::testing;

namespace {

// Takes the bytes as floats in the machine's own order. A tail too short for a whole float is
// dropped, so 10 bytes give 2 values, and a file that cannot be opened gives an empty vector.
std::vector<float> ReadFloats(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// The counterpart of ReadFloats: bare samples without a header, which is what the disk driver
// takes as microphone input.
void WriteFloats(const fs::path& file, const std::vector<float>& values) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
}

// A clip whose every sample is non-zero, so that where it starts in the output is plain.
std::shared_ptr<AudioClip> Ramp(const char* name, int frames, int channels, int frequency, float scale) {
    auto clip = AudioClip::Create(name, frames, channels, frequency);
    // The remainder runs from 0 to 999, so before scaling a sample lies between 0.1 and 0.9: i = 0
    // gives 0.1 and i = 1 gives 0.1 + 0.8 * 0.919 = 0.8352. Neighbours differ widely, so output
    // shifted by a single sample does not match. The index counts interleaved samples, which makes
    // the two channels of a stereo clip differ as well.
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = scale * (0.1f + 0.8f * float((i * 7919) % 1000) / 1000.0f);
    return clip;
}

// Tests call Open, set up their sources and then call Record, which closes the device and reads
// its file back. Members are built in the order declared, so the driver's variables are set before
// a test body can open the device, and out is released before the engine goes.
class DiskOutput : public ::testing::Test {
  protected:
    // Volume and pause are static and shared by all engines, so values left by another test would
    // change the levels measured here.
    void SetUp() override {
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }

    void Open() {
        std::string error;
        out = SdlAudioOutput::Open("", error);
        ASSERT_TRUE(out) << error;
        // Record and the comparisons index the output as left, right pairs, so another channel
        // count would make them meaningless.
        ASSERT_EQ(out->channels(), 2);
        AudioSystem::SetOutput(engine, out);
    }
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip) {
        auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
    // Runs one frame (the device learns what plays), lets the device mix `frames` more frames, closes
    // it and returns the output from its first sounding frame on (stereo, interleaved).
    std::vector<float> Record(int frames) {
        engine.Frame(0.01f);
        // Counted after the frame that hands over the sources. The extra 4096 frames carry the
        // recording past the end of the clips, so Record(4800) waits for 8896 more, and a test can
        // also check the silence that follows.
        const std::uint64_t from = out->framesRendered();
        bool done =
            PollUntil(nullptr, [&] { return out->framesRendered() >= from + std::uint64_t(frames) + 4096; });
        EXPECT_TRUE(done) << "the disk device stopped mixing";
        // The engine and this fixture each hold the device. Both must let go before the file is
        // read, or the device could still be open and writing.
        AudioSystem::SetOutput(engine, nullptr);
        out.reset();
        auto all = ReadFloats(file);
        std::size_t first = 0;
        while (first < all.size() && all[first] == 0.0f) ++first;
        // Steps back to the left sample of the frame when only the right one sounded: index 7
        // becomes 6. Otherwise the channels would be swapped for the caller.
        first -= first % 2;
        // Output that is silent throughout leaves nothing after the skipped zeros, so the result
        // is empty; the pause test relies on this.
        return {all.begin() + std::ptrdiff_t(std::min(first, all.size())), all.end()};
    }

    TempDir dir{"quorrel-audio"};
    fs::path file = dir.path / "out.raw";
    EnvVar driver{"SDL_AUDIODRIVER", "disk"};
    EnvVar output{"SDL_DISKAUDIOFILE", file.string()};
    EnvVar delay{"SDL_DISKAUDIODELAY", "0"};
    Engine engine;
    std::shared_ptr<SdlAudioOutput> out;
};

TEST_F(DiskOutput, MixesSourcesAtTheirLevelsInDecibels) {
    Open();
    const int n = 4800;
    auto mono = Ramp("mono", n, 1, 48000, 0.5f);
    auto stereo = Ramp("stereo", n, 2, 48000, -0.3f);
    auto loud = Ramp("loud", n, 1, 48000, 1.0f);
    auto mixer = std::make_shared<AudioMixer>("Test", std::map<std::string, float>{{"SFXVolume", 0}});
    // -6 dB is a factor of 10^(-6/20), about 0.501, which is what groupGain works out below.
    ASSERT_TRUE(mixer->SetFloat("SFXVolume", -6));

    auto* half = Source(mono);
    half->volume = 0.5f;
    auto* grouped = Source(stereo);
    grouped->outputMixer = mixer;
    grouped->outputParameter = "SFXVolume";
    auto* muted = Source(loud);
    muted->mute = true;
    // All three start before Record runs its frame, so the device learns of them together and
    // their first samples fall in the same output frame.
    for (auto* s : {half, grouped, muted}) s->Play();

    auto got = Record(n);
    // One frame more than the clips hold, because the check after the loop reads frame n.
    ASSERT_GE(got.size(), std::size_t(2 * n + 2));
    const float groupGain = std::pow(10.0f, -6.0f / 20.0f);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c) {
            // A mono sample goes to both channels undiminished, and the muted source adds nothing.
            // Frame 0 is 0.5 * 0.05 - 0.501 * 0.03, about 0.01: not zero, so Record finds the true
            // start.
            float want = 0.5f * mono->samples[i] + groupGain * stereo->samples[2 * i + c];
            ASSERT_NEAR(got[2 * i + c], want, 1e-6f) << "frame " << i << " channel " << c;
        }
    EXPECT_EQ(got[2 * n], 0.0f) << "the clips end together";
}

TEST_F(DiskOutput, LoopsBesideAOneShotAndStartsWhereTheSourceWas) {
    Open();
    auto loop = Ramp("loop", 1000, 1, 48000, 0.4f);
    auto shot = Ramp("shot", 3000, 1, 48000, 0.2f);
    auto* s = Source(loop);
    s->loop = true;
    s->Play();
    // 250 / 48000 s is frame 250 of the clip. The position is set after Play and before the device
    // has heard of the source, so the output must begin there.
    s->SetTime(250.0f / 48000.0f);
    s->PlayOneShot(shot, 0.5f);

    auto got = Record(6000);
    ASSERT_GE(got.size(), std::size_t(2 * 6000));
    for (int i = 0; i < 6000; ++i) {
        // Output frame 0 is loop sample 250, frame 749 is sample 999, and frame 750 wraps to
        // sample 0. The one-shot starts at its own beginning, unaffected by SetTime, and is over
        // after 3000 frames while the loop goes on.
        float want = loop->samples[(i + 250) % 1000] + (i < 3000 ? 0.5f * shot->samples[i] : 0.0f);
        ASSERT_NEAR(got[2 * i], want, 1e-4f) << "frame " << i;
        ASSERT_EQ(got[2 * i], got[2 * i + 1]) << "a mono clip sounds on both channels";
    }
}

TEST_F(DiskOutput, ResamplesAClipToTheDeviceRate) {
    Open();
    ASSERT_EQ(out->frequency(), 48000);
    // Integer division gives 5512 samples, which become about 11998.9 frames at 48 kHz; the
    // tolerance of 3 frames below takes in this rounding.
    const int rate = 22050, n = rate / 4;  // a quarter second of 440 Hz
    auto tone = AudioClip::Create("tone", n, 1, rate);
    // A cosine starts at its peak, 0.8, so the first sample is far from zero and Record's search
    // for the start does not eat into the tone.
    for (int i = 0; i < n; ++i) tone->samples[i] = 0.8f * std::cos(2 * std::numbers::pi * 440 * i / rate);
    Source(tone)->Play();

    auto got = Record(12000);
    std::size_t sounding = 0;
    while (2 * sounding < got.size() && got[2 * sounding] != 0.0f) ++sounding;
    EXPECT_NEAR(double(sounding), 12000.0, 3.0) << "a quarter second at 48 kHz";
    // The last two sounding frames are left out, since the clip runs out there. Elsewhere the
    // output is held against the ideal cosine, with 3e-3 allowed for the error of resampling.
    for (std::size_t j = 0; j + 2 < sounding; ++j)
        ASSERT_NEAR(got[2 * j], 0.8 * std::cos(2 * std::numbers::pi * 440 * double(j) / 48000), 3e-3)
            << "frame " << j;
}

TEST_F(DiskOutput, PauseHoldsEveryVoiceSilent) {
    Open();
    auto clip = Ramp("clip", 2000, 1, 48000, 0.5f);
    auto* s = Source(clip);
    s->Play();
    // Paused before the first frame, so the device is never told of a sounding voice. Record still
    // checks that it went on mixing, so an empty result means silence and not a stopped device.
    s->Pause();
    auto got = Record(4000);
    EXPECT_TRUE(got.empty()) << "a paused source sounds nothing";
}

TEST_F(DiskOutput, ALevelChangeRampsInsteadOfStepping) {
    Open();
    auto steady = AudioClip::Create("steady", 4800, 1, 48000);
    // With a constant clip, each change in the output comes from the level alone.
    std::fill(steady->samples.begin(), steady->samples.end(), 0.5f);
    auto* s = Source(steady);
    s->loop = true;
    s->Play();
    engine.Frame(0.01f);
    // Record cannot be used here, since the level has to change while the device is open. Each
    // wait lets 4096 frames be mixed, so a ramp can finish before the next change.
    auto waitFrames = [&](std::uint64_t n) {
        const std::uint64_t from = out->framesRendered();
        ASSERT_TRUE(PollUntil(nullptr, [&] { return out->framesRendered() >= from + n; }));
    };
    waitFrames(4096);
    s->volume = 0.5f;
    engine.Frame(0.01f);
    waitFrames(4096);
    s->mute = true;
    engine.Frame(0.01f);
    waitFrames(4096);
    AudioSystem::SetOutput(engine, nullptr);
    out.reset();

    auto all = ReadFloats(file);
    std::size_t first = 0;
    while (first < all.size() && all[first] == 0.0f) ++first;
    ASSERT_LT(first, all.size());
    EXPECT_EQ(all[first], 0.5f) << "a new voice starts at its level";
    bool halved = false;
    // Follows the left channel and compares each frame with the one before. At less than 0.01 a
    // frame, the fall from 0.5 to 0.25 must be spread over more than 25 frames.
    for (std::size_t i = first + 2; i < all.size(); i += 2) {
        ASSERT_LT(std::abs(all[i] - all[i - 2]), 0.01f) << "a step at frame " << i / 2;
        // 0.5 of the clip at volume 0.5 is 0.25. The tight tolerance asks for the target level
        // itself to be reached.
        halved = halved || std::abs(all[i] - 0.25f) < 1e-6f;
    }
    EXPECT_TRUE(halved) << "-6 dB reached";
    EXPECT_EQ(all.back(), 0.0f) << "muted in the end";
}

// Without a usable device the app runs on the null device, saying so once.
TEST(AudioOutputFallback, NoDeviceLeavesTheNullDevice) {
    EnvVar driver{"SDL_AUDIODRIVER", "no-such-driver"};
    Engine engine;
    auto mark = Log::NextSequence();
    EXPECT_FALSE(platform::OpenAudioOutput(engine, Settings::Instance()));
    EXPECT_EQ(AudioSystem::output(engine), nullptr);
    int lines = 0;
    // The comparison adds 0 or 1, so lines counts the matching messages, and a repeated warning
    // fails the test as a missing one does.
    for (auto& e : Log::Since(mark)) lines += e.message.find("no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);

    // 100 samples at 100 Hz last one second, so after 0.5 s the source is halfway through and has
    // not stopped by itself.
    auto clip = AudioClip::Create("second", 100, 1, 100);
    auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = clip;
    s->Play();
    engine.RunFor(0.5, 0.1f);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f) << "time still runs on the null device";
}

TEST(DiskMicrophone, RecordsTheInputFileBitForBit) {
    TempDir dir{"quorrel-mic"};
    const int rate = 16000;
    // Half a second of sound for a recording of one second: 8000 samples from the file and then
    // 8000 of silence.
    std::vector<float> tone(rate / 2);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.6f * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
    WriteFloats(dir.path / "in.raw", tone);
    EnvVar driver{"SDL_AUDIODRIVER", "disk"};
    EnvVar output{"SDL_DISKAUDIOFILE", (dir.path / "out.raw").string()};
    EnvVar input{"SDL_DISKAUDIOFILEIN", (dir.path / "in.raw").string()};
    EnvVar delay{"SDL_DISKAUDIODELAY", "0"};

    Engine engine;
    auto& mic = Microphone::Of(engine);
    mic.SetBackend(std::make_unique<SdlMicrophone>());
    ASSERT_FALSE(mic.devices().empty());
    ASSERT_FALSE(mic.defaultDevice().empty());
    // Asks for one second without looping, which fixes the clip at 16000 samples and lets the
    // recording end by itself.
    auto clip = mic.Start("", false, 1, rate);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(mic.IsRecording());
    // The disk driver delivers faster than real time; a non-looping recording ends when its clip is full.
    EXPECT_TRUE(PollUntil([&] { engine.Frame(); }, [&] { return !mic.IsRecording(); }));
    ASSERT_EQ(clip->samplesCount(), rate);
    // Exact equality: the samples must pass from file to clip without conversion, gain or a shift
    // in time.
    for (std::size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(clip->samples[i], tone[i]) << "sample " << i;
    for (std::size_t i = tone.size(); i < clip->samples.size(); ++i)
        ASSERT_EQ(clip->samples[i], 0.0f) << "silence after the file's end, sample " << i;
}

TEST(DiskMicrophone, AMissingInputFileFailsTheStart) {
    TempDir dir{"quorrel-mic"};
    EnvVar driver{"SDL_AUDIODRIVER", "disk"};
    // The path lies in a fresh folder and nothing is written to it, so the device finds no file to
    // open.
    EnvVar input{"SDL_DISKAUDIOFILEIN", (dir.path / "absent.raw").string()};
    Engine engine;
    auto& mic = Microphone::Of(engine);
    mic.SetBackend(std::make_unique<SdlMicrophone>());
    // A failed start returns no clip and leaves the microphone idle, even for a looping recording,
    // which would otherwise have no end of its own.
    EXPECT_EQ(mic.Start("", true, 1, 16000), nullptr);
    EXPECT_FALSE(mic.IsRecording());
    EXPECT_TRUE(Log::Contains("Microphone: cannot open"));
}

}  // namespace
