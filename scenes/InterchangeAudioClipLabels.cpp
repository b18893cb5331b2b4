/*
 * Swaps clips on one audio source: a label's clip is assigned and started at once, while the
 * default clip goes through SwapClip with no Play call after it.
 */
#include "scenes/InterchangeAudioClipLabels.h"

#include "engine/audio/AudioSource.h"

void InterchangeAudioClipLabels::Describe(engine::Schema<InterchangeAudioClipLabels>& s) {
    s.field("labelAudioSource", &InterchangeAudioClipLabels::labelAudioSource)
        .field("defaultAudioClip", &InterchangeAudioClipLabels::defaultAudioClip);
    s.op("ChangeAudioClipAndPlay", &InterchangeAudioClipLabels::ChangeAudioClipAndPlay)
        .op("ChangeToDefaultAudioClip", &InterchangeAudioClipLabels::ChangeToDefaultAudioClip);
}

void InterchangeAudioClipLabels::ChangeAudioClipAndPlay(std::shared_ptr<engine::AudioClip> clip) {
    auto* source = labelAudioSource.get();
    if (!source) return;
    source->clip = std::move(clip);
    // A null clip still replaces the previous one, but nothing is started for it.
    if (source->clip) source->Play();
}

void InterchangeAudioClipLabels::ChangeToDefaultAudioClip() {
    if (auto* source = labelAudioSource.get()) source->SwapClip(defaultAudioClip);
}
