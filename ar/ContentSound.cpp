/*
 * Loads an audio clip by address and gives it to the audio source on the same object. The
 * completion callback sets the clip and calls Play if playOnStart is on; handle_ keeps the
 * operation until OnDestroy releases it.
 */
#include "ar/ContentSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

void ContentSound::Describe(engine::Schema<ContentSound>& s) {
    s.field("address", &ContentSound::address).field("playOnStart", &ContentSound::playOnStart);
    s.op("Play", &ContentSound::Play);
}

void ContentSound::Start() {
    if (address.empty()) return;
    handle_ = platform::ContentSystem::Of(engine()).LoadAudioClip(address);
    // The load may complete after the component has gone, so the callback checks a Ref instead of
    // using `this`.
    engine::Ref<ContentSound> self(this);
    handle_->OnCompleted([self](platform::AudioClipOperation& op) {
        ContentSound* me = self.get();
        if (!me || op.failed()) return;  // the content system has logged the failure
        auto* source = me->object().GetComponent<engine::AudioSource>();
        if (!source) {
            engine::Log::Warningf("ContentSound on {}: no audio source to play {}", me->object().Path(),
                                  me->address);
            return;
        }
        source->clip = op.result();
        if (me->playOnStart) me->Play();
    });
}

void ContentSound::Play() {
    auto* source = object().GetComponent<engine::AudioSource>();
    // A call before the clip has arrived, or while the source is inactive, is dropped and not made
    // up for later.
    if (source && source->clip && source->IsActiveAndEnabled()) source->Play();
}

void ContentSound::OnDestroy() {
    if (!handle_) return;
    if (auto* content = platform::ContentSystem::Current()) content->Release(*handle_);
    handle_.reset();
}
