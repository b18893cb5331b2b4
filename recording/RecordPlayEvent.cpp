/*
 * Copies the recorder's state to the row's buttons and icon each frame, and passes clicks on with
 * the row's slot number and kind. Without a recorder the buttons keep their last state and clicks
 * change nothing.
 */
#include "recording/RecordPlayEvent.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "recording/RecordingManager.h"

void RecordPlayEvent::Update() {
    RecordingManager* m = RecordingManager::instance.get();
    if (!m) return;
    const bool clipPlaying = m->isRecordingPlaying || m->isPreRecordPlaying;
    // A child row ignores the lock here, a parent row needs an unlocked slot, and a row with
    // neither flag cannot record.
    if (auto* record = recordButton.get())
        record->SetInteractable(
            !clipPlaying && (isChildRecording || (isParentRecording && !m->IsRecordingLock(messageNumber))));
    const bool hasClip = m->DoesSoundClipExist(messageNumber, isPreRecorded);
    // Only playback of the other kind counts as busy, because the play button must stay enabled to
    // stop its own kind.
    const bool otherBusy =
        (isPreRecorded ? m->isRecordingPlaying : m->isPreRecordPlaying) || m->isRecordingSession;
    const bool playing = isPreRecorded ? m->isPreRecordPlaying : m->isRecordingPlaying;
    if (auto* play = playButton.get()) play->SetInteractable(hasClip && !otherBusy);
    if (auto* image = playButtonImage.get()) image->sprite = playing ? stopIcon : playIcon;
}

void RecordPlayEvent::OnClickRecord() {
    if (RecordingManager* m = RecordingManager::instance.get())
        m->OnRecordButtonPress(messageNumber, isPreRecorded);
}

void RecordPlayEvent::OnClickPlay() {
    engine::Log::Info(object().name() + " clicked!");
    RecordingManager* m = RecordingManager::instance.get();
    if (!m) return;
    if (m->isPreRecordPlaying) {
        // A shipped message always plays to its end.
        if (auto* own = object().GetComponent<engine::AudioSource>(); own && errorSound)
            own->PlayOneShot(errorSound);
        return;
    }
    // While a recorded message is playing, this same call stops it.
    m->OnPlayButtonPress(messageNumber, isPreRecorded);
}
