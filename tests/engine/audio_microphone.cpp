// The microphone API on the file-fed microphone and the manual clock: what is heard lands in the clip
// at the pace of game time, the position counts samples, a looping clip is a ring, and a recording
// that cannot start says why.
#include <gtest/gtest.h>

#include "engine/audio/FileMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

// A clip with known samples is fed to a file-backed microphone, the engine is stepped by hand, and
// the recorded clip is compared with the fed one. The fixture owns the engine, looks the
// microphone up from it and keeps the fed clip for the comparison. A backend has to be set before
// Start can succeed, and frames have to run between Start and the checks, because samples arrive
// with game time.
constexpr float kFrame = 0.1f;

// Sample i is (i + 1) / (frames + 1), so three frames give 0.25, 0.5 and 0.75. No sample is zero,
// so a zero in a recording means silence, and neighbours differ, so a shift by one shows.
std::shared_ptr<AudioClip> Numbered(int frames, int frequency) {
    auto clip = AudioClip::Create("fed", frames, 1, frequency);
    for (int i = 0; i < frames; ++i) clip->samples[i] = float(i + 1) / float(frames + 1);
    return clip;
}

class FileMic : public ::testing::Test {
  protected:
    // The clip is copied into fed before it is moved into the backend; the other order would leave
    // fed null.
    void Feed(std::shared_ptr<AudioClip> clip) {
        fed = clip;
        mic.SetBackend(std::make_unique<FileMicrophone>(std::move(clip)));
    }
    void Run(double seconds) { engine.RunFor(seconds, kFrame); }

    Engine engine;
    // Bound from engine, so it has to be declared after it: members are initialised in declaration
    // order.
    Microphone& mic = Microphone::Of(engine);
    std::shared_ptr<AudioClip> fed;
};

TEST_F(FileMic, RecordsWhatItHearsAtThePaceOfGameTime) {
    Feed(Numbered(8000, 8000));
    EXPECT_EQ(mic.devices(), std::vector<std::string>{FileMicrophone::kDeviceName});
    auto clip = mic.Start("", false, 2, 8000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samplesCount(), 16000);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frequency, 8000);
    Run(0.5);
    EXPECT_TRUE(mic.IsRecording(FileMicrophone::kDeviceName));
    // Half a second at 8000 Hz is 4000 samples.
    EXPECT_EQ(mic.GetPosition(), 4000);
    Run(0.7);  // past the file's end: silence
    // 1.2 s at 8000 Hz is 9600, so the position keeps counting after the 8000 fed samples run out.
    EXPECT_EQ(mic.GetPosition(), 9600);
    mic.End();
    EXPECT_FALSE(mic.IsRecording());
    EXPECT_EQ(mic.GetPosition(), 0);
    for (int i = 0; i < 8000; ++i) ASSERT_EQ(clip->samples[i], fed->samples[i]) << i;
    for (int i = 8000; i < 16000; ++i) ASSERT_EQ(clip->samples[i], 0.0f) << i;
}

TEST_F(FileMic, ALoopingRecordingWritesARingAndAFullOneStops) {
    Feed(Numbered(1500, 1000));
    auto ring = mic.Start("", true, 1, 1000);
    Run(1.3);
    EXPECT_TRUE(mic.IsRecording());
    // 1300 samples went into a ring of 1000, so the write position has wrapped to 300. The first
    // 300 samples now hold fed samples 1000 to 1299, and the rest still hold the first pass.
    EXPECT_EQ(mic.GetPosition(), 300);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(ring->samples[i], fed->samples[1000 + i]) << i;
    for (int i = 300; i < 1000; ++i) ASSERT_EQ(ring->samples[i], fed->samples[i]) << i;

    auto once = mic.Start("", false, 1, 1000);  // a new start ends the running one
    Run(1.3);
    EXPECT_FALSE(mic.IsRecording());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(once->samples[i], fed->samples[i]) << i;
}

TEST_F(FileMic, MixesDownAndResamplesTheFile) {
    // Stereo at 2 kHz, left and right apart, recorded at 1 kHz: every other frame's mean.
    auto stereo = AudioClip::Create("stereo", 2000, 2, 2000);
    for (int i = 0; i < 2000; ++i) {
        stereo->samples[2 * i] = 0.5f;
        stereo->samples[2 * i + 1] = float(i) / 4000.0f;
    }
    Feed(stereo);
    auto clip = mic.Start("", false, 1, 1000);
    Run(0.5);
    ASSERT_EQ(mic.GetPosition(), 500);
    // For i = 10 the source frame is 20: left 0.5, right 20 / 4000 = 0.005, mean 0.2525.
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(clip->samples[i], (0.5f + float(2 * i) / 4000.0f) / 2, 1e-6f) << i;
}

TEST_F(FileMic, HearingAnotherFileGoesOnFromItsStart) {
    Feed(Numbered(1000, 1000));
    auto clip = mic.Start("", false, 2, 1000);
    Run(0.2);
    auto second = AudioClip::Create("second", 1000, 1, 1000);
    std::fill(second->samples.begin(), second->samples.end(), -0.25f);
    // The cast holds because Feed installed a FileMicrophone. The recording is not restarted, so
    // sample 199 is the last from the old file and 200 the first from the new one.
    static_cast<FileMicrophone*>(mic.backend())->Hear(second);
    Run(0.2);
    EXPECT_EQ(mic.GetPosition(), 400);
    EXPECT_EQ(clip->samples[199], fed->samples[199]);
    EXPECT_EQ(clip->samples[200], -0.25f);
    EXPECT_EQ(clip->samples[399], -0.25f);
}

TEST_F(FileMic, ARecordingThatCannotStartSaysWhy) {
    struct Case {
        const char* name;
        bool withDevice;
        std::string device;
        int seconds, frequency;
        const char* logged;
    };
    const Case cases[] = {
        {"no microphone", false, "", 1, 8000, "no microphone to record from"},
        {"unknown device", true, "Headset", 1, 8000, "there is no device \"Headset\""},
        {"no length", true, "", 0, 8000, "cannot record 0 s at 8000 Hz"},
        {"no rate", true, "", 1, 0, "cannot record 1 s at 0 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withDevice)
            Feed(Numbered(100, 8000));
        else
            mic.SetBackend(nullptr);
        // Marked before Start, so a message logged by an earlier case cannot satisfy this one.
        auto mark = Log::NextSequence();
        EXPECT_EQ(mic.Start(c.device, false, c.seconds, c.frequency), nullptr);
        EXPECT_FALSE(mic.IsRecording());
        EXPECT_TRUE(Log::Contains(c.logged, mark));
    }
    mic.SetBackend(nullptr);
    EXPECT_TRUE(mic.devices().empty());
    EXPECT_EQ(mic.defaultDevice(), "");
}

TEST_F(FileMic, LosingTheDeviceEndsTheRecordingAndKeepsWhatWasHeard) {
    Feed(Numbered(1000, 1000));
    auto clip = mic.Start("", true, 1, 1000);
    Run(0.3);
    mic.SetBackend(nullptr);
    EXPECT_FALSE(mic.IsRecording());
    // The loop would have kept writing; sample 300 staying zero shows that nothing more arrived.
    Run(0.3);
    EXPECT_EQ(clip->samples[299], fed->samples[299]);
    EXPECT_EQ(clip->samples[300], 0.0f);
}

}  // namespace
