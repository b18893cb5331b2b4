#pragma once
// Gives an audio source the clip of the current language.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

class SetLocalizationAudioclip : public engine::Component {
  public:
    void CheckLocalizationClip();
    // The current language's clip; none for a language other than English or Japanese.
    std::shared_ptr<engine::AudioClip> ReturnLocalizationClip() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    static void Describe(engine::Schema<SetLocalizationAudioclip>& s);

    engine::Ref<engine::AudioSource> localizeAudioSource;
    std::shared_ptr<engine::AudioClip> englishClip;
    std::shared_ptr<engine::AudioClip> japanClip;
    bool ChangeOnAwake = false;
    bool ChangeOnUpdate = false;
};
