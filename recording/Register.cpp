/*
 * Ties each recording component type to the string under which the engine's registry knows it,
 * once the platform's permission components are in.
 */
#include "recording/Register.h"

#include "engine/reflect/Registry.h"
#include "platform/permissions/PermissionPrompt.h"
#include "recording/ChangeAudioMixerPriority.h"
#include "recording/LockManager.h"
#include "recording/RecordPlayEvent.h"
#include "recording/RecordingClipsLoader.h"
#include "recording/RecordingManager.h"
#include "recording/Screenshots.h"

void RegisterRecordingComponents() {
    platform::RegisterPermissionComponents();  // the microphone prompt of the voice-message screen
    engine::Registry& r = engine::Registry::Instance();
    // Each string is a literal beside its type, so renaming a class leaves its registered name as
    // it was until the string is changed too.
    r.Add<RecordingClipsLoader>("RecordingClipsLoader");
    r.Add<RecordingManager>("RecordingManager");
    r.Add<RecordPlayEvent>("RecordPlayEvent");
    r.Add<LockManager>("LockManager");
    r.Add<ChangeAudioMixerPriority>("ChangeAudioMixerPriority");
    r.Add<NormalMode_ScreenShot>("NormalMode_ScreenShot");
    r.Add<ScreenshotCodeGallery>("ScreenshotCodeGallery");
    r.Add<NormalMode_Share>("NormalMode_Share");
}
