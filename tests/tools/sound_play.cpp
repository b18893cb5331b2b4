// The front end's sound: `quorrel play --audio` sounds the app through SDL (here its disk driver), a
// session without it stays silent, and `mic FILE` is what the microphone hears.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "engine/audio/FileMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/config/Settings.h"
#include "engine/storage/Paths.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/FrontendSupport.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/Session.h"

namespace fs = std::filesystem;
using namespace quorrel;

namespace {

// A 16-bit mono WAV of a 440 Hz tone.
void WriteTone(const fs::path& file, int rate, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    // ASSERT_TRUE returns from this helper only, which is why it must return void; the calling
    // test goes on. With no file handle, sf_strerror(nullptr) gives the error of the failed open.
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    std::vector<float> samples(std::size_t(rate * seconds));
    // The peak of 0.5 is half of full scale, so the 16-bit conversion does not clip.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    // Counts frames, not single values; with one channel the two are the same.
    sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
}

// Reads the file as bare 32-bit floats in this machine's byte order, with no header. An incomplete
// value at the end is not counted, and a missing file gives 0.
std::size_t SoundingSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t sounding = 0;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) sounding += v != 0.0f;
    return sounding;
}

TEST(SoundPlay, AudioSoundsTheMenuMusicAndWithoutItTheSessionIsSilent) {
    fs::path dir = frontendtest::TestFolder("quorrel-sound");
    std::ofstream(dir / "s.play") << "expect scene CS_StartMenu\nwait 1\n";
    // The binary inherits the environment, so the variables must be set before it is run.
    testsupport::EnvVar driver{"SDL_AUDIODRIVER", "disk"};
    for (bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "--audio" : "silent");
        const fs::path out = dir / (audio ? "with.raw" : "without.raw");
        // A file per pass: with a shared one, the recording of the first pass would make the
        // silent pass look as if it had opened a device.
        testsupport::EnvVar file{"SDL_DISKAUDIOFILE", out.string()};
        frontendtest::Result r =
            frontendtest::RunQuorrel("play --scene CS_StartMenu --data " + (dir / "data").string() +
                                     " --script " + (dir / "s.play").string() + (audio ? " --audio" : ""));
        EXPECT_EQ(r.status, 0) << r.output;
        if (audio) {
            // Counts non-zero samples rather than bytes, because a device fed with silence fills
            // the file as well.
            EXPECT_GT(SoundingSamples(out), 1000u) << "the menu's music reaches the device";
        } else {
            EXPECT_FALSE(fs::exists(out)) << "no device is opened without --audio";
        }
    }
    fs::remove_all(dir);
}

TEST(SoundPlay, MicFeedsAFileToTheMicrophone) {
    fs::path dir = frontendtest::TestFolder("quorrel-sound");
    // 8000 samples a second for 0.5 seconds make the 4000 samples compared below.
    WriteTone(dir / "tone.wav", 8000, 0.5);
    SessionOptions options;
    options.dataFolder = (dir / "data").string();
    std::string error;
    auto session = Session::Open(options, error);
    ASSERT_TRUE(session) << error;
    Player player(*session);
    // The microphone is reached through the session's engine, so this reference is used only until
    // session.reset().
    auto& mic = engine::Microphone::Of(session->engine());
    EXPECT_TRUE(mic.devices().empty()) << "no microphone until one is given";

    // Position 0 means the message begins with these words, not merely that it holds them.
    EXPECT_EQ(player.Run("mic " + (dir / "missing.wav").string()).find("cannot read"), 0u);
    EXPECT_EQ(player.Run("mic"), "usage: mic <sound file> | mic none");
    ASSERT_EQ(player.Run("mic " + (dir / "tone.wav").string()), "");
    ASSERT_EQ(mic.devices(), std::vector<std::string>{engine::FileMicrophone::kDeviceName});
    // Recording at the tone file's own rate lets the samples be compared one to one.
    auto clip = mic.Start("", false, 1, 8000);
    ASSERT_TRUE(clip);
    player.RunFrames(30);  // half a second of game time
    // 30 frames are half a second, and 0.5 x 8000 = 4000.
    EXPECT_EQ(mic.GetPosition(), 4000);
    auto heard = engine::LoadAudioClip(dir / "tone.wav");
    ASSERT_TRUE(heard);
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(clip->samples[i], heard->samples[i]) << i;

    ASSERT_EQ(player.Run("mic none"), "");
    EXPECT_FALSE(mic.IsRecording());
    EXPECT_TRUE(mic.devices().empty());
    // The session ends while the paths still lead to its folder; then the overrides go, and the
    // folder is deleted last.
    session.reset();
    engine::Paths::ResetOverrides();
    engine::Settings::Reset();
    fs::remove_all(dir);
}

}  // namespace
