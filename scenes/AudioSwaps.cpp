/*
 * Lets one sound take over from another on a card. InterchangeAudioSource decides each frame from
 * whether the second source is playing, InterchangeAudioClip times its narration with its own
 * counter, and ChangeSecondaryAudio replaces the clip on a single source. The two muting
 * components rewrite the card source's mute flag every frame, so a mute set elsewhere does not
 * last while they run.
 */
#include "scenes/AudioSwaps.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "platform/tracking/TrackingEventHandler.h"

void InterchangeAudioSource::Describe(engine::Schema<InterchangeAudioSource>& s) {
    s.field("primaryAudioSource", &InterchangeAudioSource::primaryAudioSource)
        .field("secondaryAudioSource", &InterchangeAudioSource::secondaryAudioSource);
}

void InterchangeAudioSource::Start() {
    // The card is taken to be two levels up, as in card/holder/content. With fewer levels it is
    // null and no primary source is set. Start replaces whatever the two registered fields held.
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
    // Without a clip the source keeps its present one and goes on undisturbed.
    if (!source || !ac) return;
    source->clip = std::move(ac);
    source->Play();
}

void ChangeSecondaryAudio::DefaultAudio() {
    if (auto* source = secondaryAudioSource.get()) source->SwapClip(originalClip);
}

void InterchangeAudioClip::Describe(engine::Schema<InterchangeAudioClip>& s) {
    using T = InterchangeAudioClip;
    s.field("narrationAudioSource", &T::narrationAudioSource)
        .field("timer", &T::timer)
        .field("startCount", &T::startCount)
        .field("narrationIsPlaying", &T::narrationIsPlaying);
    s.op("PlayAudioNarration", &T::PlayAudioNarration);
}

void InterchangeAudioClip::Awake() {
    // Content is placed under its card's holder, so the card's handler may sit a few levels up.
    pot.Reset(object().GetComponentInParent<PersistentObjectTrackable>());
}

// Prefers the source named by the PersistentObjectTrackable, then one on that same object. The
// result can be null, so callers check it.
engine::AudioSource* InterchangeAudioClip::CardSource() {
    if (auto* p = pot.get()) {
        if (auto* source = p->audioSource.get()) return source;
        return p->object().GetComponent<engine::AudioSource>();
    }
    // Cards that never hold their content lose their PersistentObjectTrackable when they are made.
    if (auto* card = object().GetComponentInParent<platform::TrackingEventHandler>())
        return card->object().GetComponent<engine::AudioSource>();
    return nullptr;
}

void InterchangeAudioClip::PlayAudioNarration() {
    auto* narration = narrationAudioSource.get();
    if (!narration) {
        engine::Log::Warningf("InterchangeAudioClip on {}: no narration source to play", object().Path());
        return;
    }
    // Starting the count over lets a second press during a narration run for the full length
    // again.
    timer = 0;
    if (auto* card = CardSource()) card->mute = true;
    narration->Play();
    startCount = true;
}

void InterchangeAudioClip::Update() {
    if (startCount) {
        narrationIsPlaying = true;
        timer += engine().time().deltaTime;
        auto* narration = narrationAudioSource.get();
        // A missing source or clip counts as length 0, so the narration ends at the first update
        // and the card is not left muted. With a 2 second clip and frames of 0.5, the timer
        // reaches 2.0 on the fourth update and ends there.
        const float length = narration && narration->clip ? narration->clip->length() : 0.0f;
        if (timer >= length) {
            if (narration) narration->Stop();
            EndNarration();
            return;
        }
    }
    if (auto* card = CardSource()) card->mute = narrationIsPlaying;
}

void InterchangeAudioClip::EndNarration() {
    if (auto* card = CardSource()) card->mute = false;
    timer = 0;
    startCount = false;
    narrationIsPlaying = false;
}

void InterchangeAudioClip::OnDisable() {
    // Content hidden or released mid-narration must not leave the card's own sound muted for good.
    if (narrationIsPlaying || startCount) EndNarration();
}
