// Sources on the null output device, driven by the manual clock: ends, loops, pauses, one-shots,
// enabling and disabling, and the level a source would sound at.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

// A source on an engine object is advanced by hand-stepped frames, and the tests read back whether
// it plays, how far it has got and what gain it has. The fixture attaches the audio system to the
// engine and gives one source a one-second clip. The listener's volume and pause are static, so
// they outlive the engine and are reset around each test. Positions are compared with a small
// tolerance because they are floats built up over frames.
constexpr float kFrame = 0.1f;

class Playback : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioListener::volume = 1;
        AudioListener::pause = false;
        AudioSystem::Attach(engine);
        source = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
        source->clip = second;
    }
    // Runs after a failed check too, so a test that stops with the listener paused does not affect
    // the next one.
    void TearDown() override {
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }
    void Run(double seconds) { engine.RunFor(seconds, kFrame); }

    Engine engine;
    std::shared_ptr<AudioClip> second = AudioClip::Create("second", 100, 1, 100);  // 1 s
    // The length argument counts frames, so the second channel does not change the duration: 50 /
    // 100 Hz is 0.5 s.
    std::shared_ptr<AudioClip> half = AudioClip::Create("half", 50, 2, 100);       // 0.5 s
    AudioSource* source = nullptr;
};

TEST_F(Playback, ANonLoopingSourceStopsAtTheEndOfItsClip) {
    source->Play();
    Run(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
    // 1.1 s in total, past the one-second clip, which ends playback and puts the position back to
    // 0.
    Run(0.6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(Playback, ALoopingSourceWraps) {
    source->loop = true;
    source->Play();
    // Two whole passes and 0.3 s of the third.
    Run(2.3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
}

TEST_F(Playback, PauseHoldsThePlaceAndUnPauseGoesOn) {
    source->Play();
    Run(0.3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Longer than the clip, so a position that crept on during the pause would not go unnoticed.
    Run(2);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f);
    source->UnPause();
    Run(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.8f, 1e-4f);
    // Play starts over, from a pause too.
    source->Pause();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(Playback, SoundRunsOnRealTimeScaledByPitch) {
    engine.time().timeScale = 0;  // a paused game still plays its sound
    source->pitch = 2;
    source->Play();
    // 0.4 s at pitch 2 uses up 0.8 s of the clip; the next 0.2 s would bring it to 1.2 s, past the
    // end.
    Run(0.4);
    EXPECT_NEAR(source->time(), 0.8f, 1e-4f);
    Run(0.2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Playback, TheListenerPausesEverySource) {
    source->Play();
    Run(0.2);
    AudioListener::pause = true;
    // The source itself is not paused, so it needs no UnPause and goes on from 0.2 s once the
    // listener's flag is cleared.
    Run(3);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    AudioListener::pause = false;
    Run(0.2);
    EXPECT_NEAR(source->time(), 0.4f, 1e-4f);
}

TEST_F(Playback, OneShotsPlayBesideTheClipAndEndOnTheirOwn) {
    // The one-shot lasts 0.5 s, so it still sounds at 0.3 s and is over at 0.6 s. isPlaying counts
    // it, but time() follows the source's own clip and stays at 0.
    source->PlayOneShot(half, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    Run(0.3);
    EXPECT_TRUE(source->isPlaying());
    Run(0.3);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip, second);

    // Stop ends one-shots too; a missing one-shot clip is only logged.
    source->PlayOneShot(half);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    auto from = Log::NextSequence();
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(Log::Contains("PlayOneShot", from));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Playback, ChangingOrRemovingTheClipEndsPlayback) {
    source->Play();
    Run(0.2);
    // Checked before another frame runs, so the assignment has to take effect at once.
    source->clip = half;
    EXPECT_FALSE(source->isPlaying());
    Run(0.1);
    EXPECT_EQ(source->time(), 0);
    source->clip = nullptr;
    source->Play();  // nothing to play
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Playback, EnablingFollowsPlayOnAwakeAndDisablingStops) {
    auto* obj = engine.CreateObject("Music");
    // Deactivated before the source is added; otherwise playOnAwake could act before the clip is
    // set.
    obj->SetActive(false);
    auto* music = obj->AddComponent<AudioSource>();
    music->clip = second;
    music->loop = true;
    auto from = Log::NextSequence();
    music->Play();
    EXPECT_TRUE(Log::Contains("cannot play", from));
    EXPECT_FALSE(music->isPlaying());

    obj->SetActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(music->isPlaying());
    Run(0.5);
    // Disabling stops instead of pausing: after 0.5 s of play, enabling again starts from 0.
    music->SetEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    music->SetEnabled(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->time(), 0);

    music->playOnAwake = false;
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(Playback, AttachingTwiceAdvancesOnce) {
    // SetUp has attached once already. If each call added its own update, half a second would
    // count as 1.5 s and the clip would have ended.
    AudioSystem::Attach(engine);
    AudioSystem::Attach(engine);
    source->Play();
    Run(0.5);
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
}

TEST_F(Playback, ADestroyedSourceIsDroppedSafely) {
    source->Play();
    engine.Destroy(&source->object());
    Run(0.5);  // would touch freed memory under the sanitizers if it were kept
    EXPECT_FALSE(engine.Find("Speaker"));
}

TEST_F(Playback, EffectiveGainAddsTheMixerParameterToTheVolume) {
    auto mixer = std::make_shared<AudioMixer>("Main", std::map<std::string, float>{{"MusicVolume", -10.0f}});
    // The expected level is 20 * log10(volume * listener) plus the mixer parameter in dB. Half
    // volume gives -6.0206, and a listener at 0.1 gives -20, which with the parameter's -10 makes
    // -30. Mute and zero volume give the floor of -80, as zero has no finite logarithm.
    struct Case {
        float volume;
        const char* parameter;
        bool mute;
        float listener;
        float expected;
    } cases[] = {
        {1.0f, "MusicVolume", false, 1.0f, -10.0f},
        {0.5f, "MusicVolume", false, 1.0f, -10.0f - 6.0206f},
        {0.5f, "", false, 1.0f, -6.0206f},
        {0.5f, "Music Volume", false, 1.0f, -6.0206f},  // not exposed: only the volume counts
        {1.0f, "MusicVolume", false, 0.1f, -30.0f},
        {1.0f, "MusicVolume", true, 1.0f, -80.0f},
        {0.0f, "", false, 1.0f, -80.0f},
    };
    source->outputMixer = mixer;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.volume << " " << c.parameter << " " << c.mute << " " << c.listener);
        source->volume = c.volume;
        source->outputParameter = c.parameter;
        source->mute = c.mute;
        AudioListener::volume = c.listener;
        EXPECT_NEAR(source->effectiveGainDb(), c.expected, 1e-3f);
    }
    // Silencing the mixer's parameter is heard as silence, whatever the volume.
    AudioListener::volume = 1;
    source->mute = false;
    source->volume = 1;
    source->outputParameter = "MusicVolume";
    // The source reads the mixer's present value, so the change counts without assigning the mixer
    // again.
    mixer->SetFloat("MusicVolume", -80);
    EXPECT_NEAR(source->effectiveGainDb(), -80.0f, 1e-4f);
}

}  // namespace
