/*
 * Looks the tagged object up afresh on every request and stays silent when tag, clip, object or
 * audio source is missing.
 */
#include "quiz/trivia/ZelPlaySound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace Zelvora {

void ZelPlaySound::PlaySound() {
    if (soundSourceTag.empty() || !sound) return;
    engine::SceneObject* tagged = engine().FindWithTag(soundSourceTag);
    if (auto* source = tagged ? tagged->GetComponent<engine::AudioSource>() : nullptr)
        source->PlayOneShot(sound);
}

}  // namespace Zelvora
