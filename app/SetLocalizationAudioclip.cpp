/*
 * Chooses between an English and a Japanese clip by Localization's current language.
 * CheckLocalizationClip puts the choice on the audio source, while ReturnLocalizationClip only
 * hands it to the caller and leaves the source alone.
 */
#include "app/SetLocalizationAudioclip.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "platform/localisation/Localization.h"

void SetLocalizationAudioclip::Describe(engine::Schema<SetLocalizationAudioclip>& s) {
    s.field("localizeAudioSource", &SetLocalizationAudioclip::localizeAudioSource);
    s.field("englishClip", &SetLocalizationAudioclip::englishClip);
    s.field("japanClip", &SetLocalizationAudioclip::japanClip);
    s.field("ChangeOnAwake", &SetLocalizationAudioclip::ChangeOnAwake);
    s.field("ChangeOnUpdate", &SetLocalizationAudioclip::ChangeOnUpdate);
    s.op("CheckLocalizationClip", &SetLocalizationAudioclip::CheckLocalizationClip);
    s.op("ReturnLocalizationClip", &SetLocalizationAudioclip::ReturnLocalizationClip);
}

void SetLocalizationAudioclip::Awake() {
    if (ChangeOnAwake) CheckLocalizationClip();
}

// Runs whatever the two flags say, so re-enabling the object picks up a language changed in the
// meantime.
void SetLocalizationAudioclip::OnEnable() {
    CheckLocalizationClip();
}

void SetLocalizationAudioclip::Update() {
    // With the flag set the language is compared every frame, so a switch is followed while the
    // object stays enabled.
    if (ChangeOnUpdate) CheckLocalizationClip();
}

void SetLocalizationAudioclip::CheckLocalizationClip() {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    // Any other language leaves the source's present clip in place, and returns before a missing
    // source is reported.
    if (language != "English" && language != "Japanese") return;
    engine::AudioSource* source = localizeAudioSource.get();
    if (!source) {
        engine::Log::Error("SetLocalizationAudioclip: no audio source is set");
        return;
    }
    // Only the clip is assigned; starting playback is left to others.
    source->clip = language == "English" ? englishClip : japanClip;
}

std::shared_ptr<engine::AudioClip> SetLocalizationAudioclip::ReturnLocalizationClip() const {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    if (language == "English") return englishClip;
    if (language == "Japanese") return japanClip;
    return nullptr;
}
