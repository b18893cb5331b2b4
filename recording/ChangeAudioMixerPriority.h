#pragma once
// Mutes the music while the voice-message recorder is busy: "MusicVolume" is -80 dB while it records,
// plays a message or saves, and 0 dB otherwise (not the stored music volume). It owns the parameter
// every frame while it lives.
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class ChangeAudioMixerPriority : public engine::Component {
  public:
    void Update() override;

    static void Describe(engine::Schema<ChangeAudioMixerPriority>& s) {
        s.field("mainMixer", &ChangeAudioMixerPriority::mainMixer);
    }

    std::shared_ptr<engine::AudioMixer> mainMixer;
};
