#pragma once
// Audio swaps of card content: a second source that mutes the card's narration while it plays, a
// narration of the content's own that mutes the card's source for exactly its clip's length, and one
// that plays an overriding clip and takes its own clip back without stopping anything.
#include <memory>

#include "ar/PersistentObjectTrackable.h"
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

// Plays a narration of the content's own over the card's sound: the card's audio source is muted while
// the narration counts up to its clip's length. Placed on the card or on content below it; the card's
// source is the one its PersistentObjectTrackable names, else the audio source of the card itself.
class InterchangeAudioClip : public engine::Component {
  public:
    void PlayAudioNarration();
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    static void Describe(engine::Schema<InterchangeAudioClip>& s);

    engine::Ref<engine::AudioSource> narrationAudioSource;
    float timer = 0;
    bool startCount = false;
    bool narrationIsPlaying = false;
    engine::Ref<PersistentObjectTrackable> pot;

    // The card's own audio source, which the narration mutes.
    engine::AudioSource* CardSource();

  private:
    void EndNarration();
};
