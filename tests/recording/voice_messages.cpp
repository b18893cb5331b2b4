// The voice-message screen as a user meets it: recording from the microphone into a slot, saving and
// loading back, the length rules, presses that cross each other, playback, and the music muted meanwhile.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "recording/SaveAudioClip.h"
#include "tests/recording/RecordingFixture.h"

namespace rectest {
namespace {

bool Interactable(RecordingTest& t, const std::string& path) {
    return t.Get<engine::Button>(path)->interactable;
}

// Follows one message through a whole cycle: a run ended by the time limit, the file on disk, and
// the same samples in the slot after the screen is opened again.
TEST_F(RecordingTest, ARecordingIsSavedTrimmedAndLoadedAtTheNextOpening) {
    auto heard = Tone(1.5f);
    Open(heard);
    EXPECT_FALSE(Interactable(*this, Row("ParentMessage1") + "/Play")) << "nothing recorded yet";
    manager().recordingTimeLimit = 3;
    Click(Row("ParentMessage1") + "/Record");
    EXPECT_TRUE(manager().isRecordingSession);
    // The limit is 3 seconds, so half a second is left for the save to finish.
    e().RunFor(3.5);  // the time limit ends the run
    EXPECT_FALSE(manager().isRecordingSession);
    EXPECT_FALSE(manager().isSavingToDevice);
    const fs::path file = Recordings() / "msg_1.wav";
    EXPECT_TRUE(Logged("Saved" + file.string()));

    // The trailing silence of the 3-second buffer is gone; what was heard is kept sample for sample.
    auto saved = engine::LoadAudioClip(file);
    ASSERT_TRUE(saved);
    // The trim may move the length by up to 441 samples, a hundredth of a second at 44100 Hz. The
    // loop below stops the same number short, so that the uncertain end is not compared.
    EXPECT_NEAR(saved->samplesCount(), heard->samplesCount(), 441);
    for (int i = 0; i < std::min(saved->samplesCount(), heard->samplesCount()) - 441; ++i)
        ASSERT_NEAR(saved->samples[std::size_t(i)], heard->samples[std::size_t(i)], 2.0 / 32767) << i;
    EXPECT_TRUE(Interactable(*this, Row("ParentMessage1") + "/Play"));

    // Opens the screen anew without a tone, while the recordings folder keeps its file. The clip
    // in slot 1 can therefore only come from disk.
    Open();
    e().RunFor(0.1);
    EXPECT_TRUE(loader().isFullyLoaded);
    ASSERT_TRUE(loader().recordingItems[1].recordedAudioClip);
    // Both sides were decoded from the same file, so the samples must be equal without a
    // tolerance.
    EXPECT_EQ(loader().recordingItems[1].recordedAudioClip->samples, saved->samples);
    EXPECT_FALSE(loader().recordingItems[2].recordedAudioClip);
}

TEST_F(RecordingTest, OnlyRecordingsLongerThanOneSecondAreKept) {
    const struct {
        float seconds;
        bool kept;
    } cases[] = {{0.8f, false}, {1.2f, true}};
    // The two lengths lie on either side of one second, and the file, the slot and the log must
    // agree in each case.
    for (auto c : cases) {
        SCOPED_TRACE(c.seconds);
        // Clears files of the previous case, so that msg_3.wav can only come from this one. Moving
        // logFrom does the same for the messages.
        fs::remove_all(Recordings());
        Open(Tone(3));
        logFrom = engine::Log::NextSequence();
        Record("ChildMessage3", c.seconds);
        EXPECT_EQ(fs::exists(Recordings() / "msg_3.wav"), c.kept);
        EXPECT_EQ(bool(loader().recordingItems[3].recordedAudioClip), c.kept);
        EXPECT_EQ(Logged("Recording was not long enough"), !c.kept);
    }
}

TEST_F(RecordingTest, ARunKeepsItsSlotWhicheverRowEndsItAndSavesRefusePresses) {
    Open(Tone(3));
    Click(Row("ParentMessage1") + "/Record");
    e().RunFor(1.5);
    // No frames run between this press and the next checks, so they still see the save under way.
    // The press ends the run of slot 1; it does not start one for slot 3.
    EXPECT_TRUE(Get<engine::Button>(Row("ChildMessage3") + "/Record")->Click())
        << "another row's press ends the run";
    EXPECT_TRUE(manager().isSavingToDevice);
    // Calls the manager directly for a further slot. The press must be refused and dropped, not
    // remembered, which is why msg_4.wav is also checked after the save.
    manager().OnRecordButtonPress(4, false);  // during the save's frames
    EXPECT_TRUE(Logged("Cannot record, currently saving"));
    EXPECT_FALSE(manager().isRecordingSession);
    e().RunFor(0.2);
    EXPECT_TRUE(fs::exists(Recordings() / "msg_1.wav"));
    EXPECT_FALSE(fs::exists(Recordings() / "msg_3.wav"));
    EXPECT_FALSE(fs::exists(Recordings() / "msg_4.wav"));
    EXPECT_TRUE(loader().recordingItems[1].recordedAudioClip);
    EXPECT_FALSE(loader().recordingItems[3].recordedAudioClip);
}

TEST_F(RecordingTest, RecordingOverAShippedClipWritesTheFixedFileAndTheShippedClipReturns) {
    Open(Tone(3));
    // The clip is held here so that it can be compared again after the screen has been reopened.
    auto shipped = loader().recordingItems[1].preRecordedAudioClip;
    ASSERT_TRUE(shipped);
    Record("Greeting1", 1.5);
    EXPECT_TRUE(fs::exists(Recordings() / "msg_1_fixed.wav"));
    // Within this opening the new recording stands in for the shipped clip; the reopening below
    // brings the shipped one back, although the fixed file is still on disk.
    EXPECT_NE(loader().recordingItems[1].preRecordedAudioClip, shipped);
    Open();
    e().RunFor(0.1);
    EXPECT_EQ(loader().recordingItems[1].preRecordedAudioClip, shipped);
    EXPECT_FALSE(loader().recordingItems[1].recordedAudioClip) << "the fixed file is never loaded";
}

TEST_F(RecordingTest, SilenceOrNoMicrophoneLeavesTheSlotAsItWas) {
    for (bool withMicrophone : {true, false}) {
        SCOPED_TRACE(withMicrophone ? "permission denied" : "no microphone");
        // The two cases are crossed: with true there is a tone but permission is denied, with
        // false permission is granted but there is no microphone.
        Open(withMicrophone ? Tone(3) : nullptr, /*granted=*/!withMicrophone);
        auto shipped = loader().recordingItems[1].preRecordedAudioClip;
        logFrom = engine::Log::NextSequence();
        Record("Greeting1", 1.5);
        e().RunFor(0.1);
        EXPECT_EQ(loader().recordingItems[1].preRecordedAudioClip, shipped);
        EXPECT_FALSE(fs::exists(Recordings() / "msg_1_fixed.wav"));
        // The failure message "Error Saving" does not contain "Saved", so this check holds in both
        // cases.
        EXPECT_FALSE(Logged("Saved"));
        EXPECT_FALSE(manager().isSavingToDevice);
        if (withMicrophone) {
            EXPECT_TRUE(Logged("No Mic"));
            EXPECT_TRUE(Object("Canvas/Status/NoMicrophoneIndicator")->activeSelf());
            // The indicator was still up after the 1.6 seconds since the recording began, and goes
            // away by itself within another 3.1.
            e().RunFor(3.1);
            EXPECT_FALSE(Object("Canvas/Status/NoMicrophoneIndicator")->activeSelf());
        } else {
            EXPECT_TRUE(Logged("Error Saving"));
        }
    }
}

TEST_F(RecordingTest, OnlyExactFileNamesAreLoaded) {
    Open(Tone(3));
    Record("ParentMessage2", 1.5);
    // Each alias differs from an exact name in one way: a leading zero, the case of the name, the
    // case of the extension, or the fixed suffix.
    for (const char* alias : {"msg_02.wav", "MSG_4.wav", "msg_4.WAV", "msg_3_fixed.wav"})
        fs::copy_file(Recordings() / "msg_2.wav", Recordings() / alias);
    // Here the name is exact but the content cannot be decoded, so slot 1 must stay empty while
    // slot 2 still loads.
    std::ofstream(Recordings() / "msg_1.wav") << "not a sound file";
    Open();
    e().RunFor(0.2);
    EXPECT_TRUE(loader().recordingItems[2].recordedAudioClip);
    for (int n : {1, 3, 4}) EXPECT_FALSE(loader().recordingItems[std::size_t(n)].recordedAudioClip) << n;
    EXPECT_TRUE(loader().recordingItems[3].preRecordedAudioClip) << "slot 3 keeps its shipped clip";
}

TEST_F(RecordingTest, PlayingStopsOnASecondPressAndAShippedClipAlwaysPlaysToItsEnd) {
    Open(Tone(3));
    Record("ChildMessage3", 1.5);
    e().RunFor(0.1);
    // One's own recording is a toggle: the first press plays it and locks Record in that row, the
    // second ends it early.
    Click(Row("ChildMessage3") + "/Play");
    EXPECT_TRUE(manager().isRecordingPlaying);
    EXPECT_FALSE(Interactable(*this, Row("ChildMessage3") + "/Record"));
    Click(Row("ChildMessage3") + "/Play");
    EXPECT_FALSE(manager().isRecordingPlaying);
    EXPECT_TRUE(Logged("EndPlayingSession"));

    // A shipped clip cannot be stopped in this way. Pressing Play in another row only sounds an
    // error there, and the clip runs on.
    Click(Row("Greeting3") + "/Play");
    ASSERT_TRUE(manager().isPreRecordPlaying);
    EXPECT_FALSE(Interactable(*this, Row("ChildMessage3") + "/Play"));
    Get<engine::Button>(Row("Greeting1") + "/Play")->Click();  // a press while the shipped clip plays
    auto* rowSource = Get<engine::AudioSource>(Row("Greeting1"));
    EXPECT_FALSE(rowSource->oneShots().empty()) << "the row sounds its error clip";
    EXPECT_TRUE(manager().isPreRecordPlaying);
    // Waits for the clip's own length plus a margin, so the test does not depend on which clip is
    // shipped.
    e().RunFor(double(loader().recordingItems[3].preRecordedAudioClip->length()) + 0.3);
    EXPECT_FALSE(manager().isPreRecordPlaying);
}

TEST_F(RecordingTest, TheMusicIsMutedWhileTheRecorderIsBusy) {
    Open(Tone(3));
    auto mixer = engine::AudioMixer::Load("Audio/MainMixer");
    // Starts at a value that no check expects, so a read that fails to set it would be noticed.
    float db = 1;
    auto music = [&] {
        mixer->GetFloat("MusicVolume", db);
        return db;
    };
    // A volume set from outside lasts only until the next frame, when the idle recorder sets 0 dB
    // again.
    mixer->SetFloat("MusicVolume", -12);
    e().Frame();
    EXPECT_EQ(music(), 0) << "idle: 0 dB, not the stored volume";
    Click(Row("ChildMessage4") + "/Record");
    e().Frame();
    EXPECT_EQ(music(), -80);
    // Longer than one second, so the recording is kept and there is a save during which the music
    // must stay muted.
    e().RunFor(1.5);
    Click(Row("ChildMessage4") + "/Record");
    EXPECT_EQ(music(), -80) << "saving";
    e().RunFor(0.2);
    EXPECT_EQ(music(), 0);
}

}  // namespace
}  // namespace rectest

namespace rectest {
namespace {

TEST_F(RecordingTest, TheMicrophoneDialogAsksUntilAnsweredAndAGrantIsKept) {
    engine::Engine& e = Start();
    ASSERT_TRUE(e.scenes().LoadSceneNow("VoiceMessages"));
    e.RunFor(0.1);
    auto* dialog = Get<engine::View>("Canvas/MicrophonePrompt");
    EXPECT_TRUE(dialog->isVisible());
    Click("Canvas/MicrophonePrompt/Allow");
    e.RunFor(0.1);
    EXPECT_EQ(platform::Permissions::Instance().State(RecordingManager::kMicrophonePermission),
              platform::PermissionAnswer::Granted);
    EXPECT_FALSE(dialog->isVisible());

    // A second engine replaces the first, so the grant has to outlive the engine in which it was
    // given.
    Start();
    // The local e still names the first engine and hides the fixture's method, hence this->e() for
    // the new one.
    ASSERT_TRUE(this->e().scenes().LoadSceneNow("VoiceMessages"));
    this->e().RunFor(0.1);
    EXPECT_FALSE(Get<engine::View>("Canvas/MicrophonePrompt")->isVisible()) << "the grant is remembered";
}

}  // namespace
}  // namespace rectest
