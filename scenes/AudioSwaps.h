#pragma once
// Audio swaps of card content: a second source that mutes the card's narration while it plays, and one
// that plays an overriding clip and takes its own clip back without stopping anything.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
}

class InterchangeAudioSource : public engine::Component {
  public:
    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<InterchangeAudioSource>& s);

    engine::Ref<engine::AudioSource> primaryAudioSource, secondaryAudioSource;
};

class ChangeSecondaryAudio : public engine::Component {
  public:
    void PlayOverwriteAudiosource(std::shared_ptr<engine::AudioClip> ac);
    void DefaultAudio();
    static void Describe(engine::Schema<ChangeSecondaryAudio>& s);

    std::shared_ptr<engine::AudioClip> originalClip;
    engine::Ref<engine::AudioSource> secondaryAudioSource;
};
