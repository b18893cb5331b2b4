// The parent's lock: the birthday's digest, the refusal in the recorder itself, the reset code that is
// off until configured, and that a locked screen cannot be given a new birthday.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "tests/recording/RecordingFixture.h"

namespace rectest {
namespace {

// Drives the parent's lock through the screen's own controls and checks it in the stored
// preferences, the log and the recording slots. Locking takes a day and month, then a
// confirmation; unlocking takes the same two texts and no confirmation. Some tests also call the
// manager and the lock directly, to show that refusals do not depend on disabled buttons.
class LockTest : public RecordingTest {
  public:
    void Type(const std::string& field, const std::string& text) {
        Get<engine::InputField>("Canvas/LockView/" + field)->SetText(text);
    }
    void LockWith(const std::string& day, const std::string& month) {
        Click("Canvas/LockIcon");
        Type("Day", day);
        Type("Month", month);
        Click("Canvas/LockView/Lock");
        Click("Canvas/ConfirmView/Confirm");
    }
    void UnlockWith(const std::string& day, const std::string& month) {
        Click("Canvas/LockIcon");
        Type("Day", day);
        Type("Month", month);
        Click("Canvas/LockView/Unlock");
    }
    // Reads the stored preference, which is also what the next start finds.
    bool Locked() { return prefs->GetBool(engine::PrefSpace::App, "RecordingLock"); }
};

TEST_F(LockTest, AFreshInstallOffersToLockAndTheConfirmationShowsTheTexts) {
    Open(Tone(3));
    // HasKey is needed too, as a false value alone could be the default for a missing key.
    EXPECT_TRUE(prefs->HasKey(engine::PrefSpace::App, "RecordingLock"));
    EXPECT_FALSE(Locked());
    Click("Canvas/LockIcon");
    EXPECT_EQ(Get<engine::Text>("Canvas/LockView/Prompt")->text,
              "Please enter your birthday to lock recording.");
    EXPECT_TRUE(Object("Canvas/LockView/Lock")->activeSelf());
    EXPECT_FALSE(Object("Canvas/LockView/Unlock")->activeSelf());
    Type("Day", "07");
    Type("Month", " 4");
    Click("Canvas/LockView/Lock");
    // Both texts appear exactly as typed, "07" and " 4" joined by a dash, with no trimming.
    EXPECT_EQ(Get<engine::Text>("Canvas/ConfirmView/Birthday")->text, "07- 4");
}

TEST_F(LockTest, TheLockStopsParentRecordingsInTheOperationUntilTheSameBirthdayUnlocks) {
    Open(Tone(6));
    Record("ParentMessage1", 1.5);
    e().RunFor(0.1);
    LockWith("12", "4");
    EXPECT_TRUE(Locked());
    // Pins the digest: if day and month were joined or hashed differently, locks already stored
    // could no longer be opened.
    EXPECT_EQ(prefs->GetString(engine::PrefSpace::App, "LockingID"),
              "cb7f23428c49df369af5ad0ad1daf46af0c0e44fe4213fb2189d6fedc244bedb");
    EXPECT_FALSE(Logged("12/4"));
    EXPECT_FALSE(Logged("cb7f23428c49"));
    EXPECT_FALSE(Get<engine::Button>(Row("ParentMessage1") + "/Record")->interactable);
    EXPECT_TRUE(Get<engine::Button>(Row("ParentMessage2") + "/Record")->interactable) << "no recording yet";
    EXPECT_TRUE(Get<engine::Button>(Row("ChildMessage3") + "/Record")->interactable);

    auto parents = loader().recordingItems[1].recordedAudioClip;
    manager().OnRecordButtonPress(1, false);  // around the disabled button
    EXPECT_FALSE(manager().isRecordingSession);
    e().RunFor(1.5);
    // Same clip object as before, so the slot was not recorded over.
    EXPECT_EQ(loader().recordingItems[1].recordedAudioClip, parents);

    // A parent slot recorded while locked is locked once accepted; child slots never are.
    Record("ParentMessage2", 1.5);
    Record("ChildMessage3", 1.5);
    EXPECT_TRUE(loader().recordingItems[2].isRecordingLock);
    EXPECT_FALSE(loader().recordingItems[3].isRecordingLock);

    // Starts again on the same data folder and preferences, this time without a microphone.
    Open();
    e().RunFor(0.2);
    EXPECT_TRUE(loader().recordingItems[1].isRecordingLock) << "the lock survives a restart";
    EXPECT_FALSE(loader().recordingItems[3].isRecordingLock);

    // The texts are compared, not the numbers: padding 12 to 012 or 4 to 04 fails, and so does
    // swapping day and month.
    for (auto wrong : {std::pair{"012", "4"}, std::pair{"12", "04"}, std::pair{"4", "12"}}) {
        logFrom = engine::Log::NextSequence();
        UnlockWith(wrong.first, wrong.second);
        EXPECT_TRUE(Logged("Incorrect Lock ID input"));
        EXPECT_TRUE(Locked());
    }
    UnlockWith("12", "4");
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(loader().recordingItems[1].isRecordingLock);
    EXPECT_TRUE(Get<engine::Button>(Row("ParentMessage1") + "/Record")->interactable);
}

TEST_F(LockTest, ALockedScreenCannotBeGivenANewBirthday) {
    Open(Tone(3));
    LockWith("1", "1");
    const std::string code = prefs->GetString(engine::PrefSpace::App, "LockingID");
    Type("Day", "2");
    Type("Month", "2");
    // Calls the handlers directly, so the refusal must lie in them and not in hidden buttons.
    lock().ConfirmLockID();
    lock().SetLockingID();
    EXPECT_EQ(prefs->GetString(engine::PrefSpace::App, "LockingID"), code);
    // Trying the new birthday also shows that the lock did not take it over in memory only.
    UnlockWith("2", "2");
    EXPECT_TRUE(Locked());
}

TEST_F(LockTest, TheResetCodeUnlocksOnlyWhenOneIsConfigured) {
    for (const char* configured : {"", "5821"}) {
        SCOPED_TRACE(configured);
        engine::Settings::Reset();
        if (*configured) engine::Settings::Instance().Set("recording.resetCode", std::string(configured));
        Open(Tone(3));
        LockWith("3", "9");
        // The last entry differs from the code only by a trailing space, so the comparison must be
        // exact.
        for (const char* typed : {"", "0000", "5821 "}) {
            logFrom = engine::Log::NextSequence();
            Click("Canvas/LockIcon");
            Type("ResetCode", typed);
            Click("Canvas/LockView/Reset");
            EXPECT_TRUE(Logged("Incorrect Lock ID input")) << typed;
            EXPECT_TRUE(Locked());
        }
        Click("Canvas/LockIcon");
        Type("ResetCode", "5821");
        Click("Canvas/LockView/Reset");
        // Only a configured code opens the lock: a non-zero first character makes the expected
        // value false.
        EXPECT_EQ(Locked(), !*configured);
        EXPECT_FALSE(Logged("5821"));
        // Preferences outlive the pass, and a lock left on would refuse the next pass's birthday.
        lock().UnlockRecording();
    }
}

}  // namespace
}  // namespace rectest
