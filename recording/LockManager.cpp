/*
 * Keeps the lock in two forms: a stored flag that IsLocked reads on every call, and a flag on each
 * of the loader's slots that the recorder checks. Locking goes from CheckLockingStatus through
 * ConfirmLockID to SetLockingID, which stores the digest and then locks. The two reset methods
 * compare what was typed and, on a match, end in UnlockRecording. LockRecording and
 * UnlockRecording change the stored flag, icon and slots together, so a change of state should go
 * through them.
 */
#include "recording/LockManager.h"

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/storage/PrefStore.h"
#include "platform/localisation/Localization.h"
#include "recording/RecordingClipsLoader.h"

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (auto* o = object.get()) o->SetActive(active);
}

}  // namespace

void LockManager::Describe(engine::Schema<LockManager>& s) {
    s.field("lockUnlockImage", &LockManager::lockUnlockImage)
        .field("lockSprite", &LockManager::lockSprite)
        .field("unlockSprite", &LockManager::unlockSprite)
        .field("lockUnlockText", &LockManager::lockUnlockText)
        .field("birthDayInput", &LockManager::birthDayInput)
        .field("birthMonthInput", &LockManager::birthMonthInput)
        .field("resetInput", &LockManager::resetInput)
        .field("confirmText", &LockManager::confirmText)
        .field("lockUnlockView", &LockManager::lockUnlockView)
        .field("confirmLockView", &LockManager::confirmLockView)
        .field("lockButton", &LockManager::lockButton)
        .field("unlockButton", &LockManager::unlockButton)
        .field("resetButton", &LockManager::resetButton);
    s.op("CheckLockingStatus", &LockManager::CheckLockingStatus)
        .op("ConfirmLockID", &LockManager::ConfirmLockID)
        .op("SetLockingID", &LockManager::SetLockingID)
        .op("ResetLockID", &LockManager::ResetLockID)
        .op("ResetUsingDefaultID", &LockManager::ResetUsingDefaultID)
        .op("LockRecording", &LockManager::LockRecording)
        .op("UnlockRecording", &LockManager::UnlockRecording);
}

// The texts are hashed exactly as typed, so day "5" and day "05" give different digests and the
// same form is needed to unlock.
std::string LockManager::Digest(const std::string& day, const std::string& month) {
    return engine::Sha256Hex(day + "/" + month);
}

void LockManager::Awake() {
    resetID = engine::Settings::Instance().GetString("recording.resetCode");
    auto& prefs = engine().prefs();
    if (!prefs.HasKey(engine::PrefSpace::App, kLockKey))
        prefs.SetBool(engine::PrefSpace::App, kLockKey, false);
    ShowIcon(IsLocked());
}

bool LockManager::IsLocked() const {
    return engine().prefs().GetBool(engine::PrefSpace::App, kLockKey);
}

std::string LockManager::Typed(const engine::Ref<engine::InputField>& field) const {
    return field ? field->text : std::string();
}

void LockManager::ShowIcon(bool locked) {
    if (auto* image = lockUnlockImage.get()) image->sprite = locked ? lockSprite : unlockSprite;
}

void LockManager::CheckLockingStatus() {
    if (auto* view = lockUnlockView.get()) view->Show();
    const bool locked = IsLocked();
    if (auto* prompt = lockUnlockText.get()) {
        const char* text = locked ? "Please enter your birthday to unlock recording."
                                  : "Please enter your birthday to lock recording.";
        // The English sentence is both the key for the translation and the text shown when there
        // is none.
        prompt->SetText(platform::Localization::Instance().GetTranslation(text).value_or(text));
    }
    // Locking is offered only while unlocked, and unlocking or resetting only while locked.
    SetActive(lockButton, !locked);
    SetActive(unlockButton, locked);
    SetActive(resetButton, locked);
}

// Shows the typed texts for confirmation, "5" and "3" as "5-3", and stores nothing. SetLockingID
// reads the same input fields again, so they must keep their text until then.
void LockManager::ConfirmLockID() {
    if (IsLocked()) {
        engine::Log::Warning("The recordings are already locked; unlock them before setting a new birthday");
        return;
    }
    if (auto* view = lockUnlockView.get()) view->Hide();
    if (auto* view = confirmLockView.get()) view->Show();
    if (auto* text = confirmText.get()) text->SetText(Typed(birthDayInput) + "-" + Typed(birthMonthInput));
}

void LockManager::SetLockingID() {
    if (IsLocked()) {
        engine::Log::Warning("The recordings are already locked; unlock them before setting a new birthday");
        return;
    }
    // The digest is stored before the lock is set, so the lock never starts with an older code.
    engine().prefs().SetString(engine::PrefSpace::App, kCodeKey,
                               Digest(Typed(birthDayInput), Typed(birthMonthInput)));
    LockRecording();
}

void LockManager::ResetLockID() {
    const std::string stored = engine().prefs().GetString(engine::PrefSpace::App, kCodeKey);
    // With no digest stored, this route refuses whatever was typed.
    if (!stored.empty() && Digest(Typed(birthDayInput), Typed(birthMonthInput)) == stored) {
        UnlockRecording();
        return;
    }
    engine::Log::Info("Incorrect Lock ID input");
}

void LockManager::ResetUsingDefaultID() {
    if (!resetID.empty() && Typed(resetInput) == resetID) {
        UnlockRecording();
        return;
    }
    engine::Log::Info("Incorrect Lock ID input");
}

// Only parent slots that already hold a recording are flagged. An empty one can still be recorded
// once, and RecordingManager::EndRecordingRun then flags it.
void LockManager::LockRecording() {
    engine().prefs().SetBool(engine::PrefSpace::App, kLockKey, true);
    ShowIcon(true);
    // Without a loader the stored flag is enough, since the loader applies it to each parent
    // recording it loads.
    if (auto* loader = RecordingClipsLoader::instance.get())
        for (auto& item : loader->recordingItems)
            if (item.isParent() && item.recordedAudioClip) item.isRecordingLock = true;
}

// Clears the flag on every slot, whatever its group. The digest stays in the store until
// SetLockingID replaces it.
void LockManager::UnlockRecording() {
    engine().prefs().SetBool(engine::PrefSpace::App, kLockKey, false);
    ShowIcon(false);
    if (auto* loader = RecordingClipsLoader::instance.get())
        for (auto& item : loader->recordingItems) item.isRecordingLock = false;
}
