/*
 * Polls the recorder each frame and treats an absent one as idle, leaving the music at 0 dB.
 */
#include "recording/ChangeAudioMixerPriority.h"

#include "recording/RecordingManager.h"

void ChangeAudioMixerPriority::Update() {
    if (!mainMixer) return;
    const RecordingManager* recorder = RecordingManager::instance.get();
    mainMixer->SetFloat("MusicVolume", recorder && recorder->IsBusy() ? -80.0f : 0.0f);
}
