#include "scenes/AudioSwaps.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

void InterchangeAudioSource::Describe(engine::Schema<InterchangeAudioSource>& s) {
    s.field("primaryAudioSource", &InterchangeAudioSource::primaryAudioSource)
        .field("secondaryAudioSource", &InterchangeAudioSource::secondaryAudioSource);
}

void InterchangeAudioSource::Start() {
    engine::SceneObject* card = object().parent() ? object().parent()->parent() : nullptr;
    primaryAudioSource.Reset(card ? card->GetComponent<engine::AudioSource>() : nullptr);
    secondaryAudioSource.Reset(object().GetComponent<engine::AudioSource>());
    if (auto* primary = primaryAudioSource.get()) primary->loop = true;
}

void InterchangeAudioSource::Update() {
    auto* primary = primaryAudioSource.get();
    auto* secondary = secondaryAudioSource.get();
    if (primary) primary->mute = secondary && secondary->isPlaying();
}

void ChangeSecondaryAudio::Describe(engine::Schema<ChangeSecondaryAudio>& s) {
    s.field("originalClip", &ChangeSecondaryAudio::originalClip)
        .field("secondaryAudioSource", &ChangeSecondaryAudio::secondaryAudioSource);
    s.op("PlayOverwriteAudiosource", &ChangeSecondaryAudio::PlayOverwriteAudiosource)
        .op("DefaultAudio", &ChangeSecondaryAudio::DefaultAudio);
}

void ChangeSecondaryAudio::PlayOverwriteAudiosource(std::shared_ptr<engine::AudioClip> ac) {
    auto* source = secondaryAudioSource.get();
    if (!source || !ac) return;
    source->clip = std::move(ac);
    source->Play();
}

void ChangeSecondaryAudio::DefaultAudio() {
    if (auto* source = secondaryAudioSource.get()) source->SwapClip(originalClip);
}
