/*
 * Uses one number, currentState, as both the stored preference and the volume of the sound object.
 * Awake finds that object and loads the number, ToggleSound flips it, and both end in ApplyState,
 * which passes it to the store, the button's graphic and the audio source.
 */
#include "quiz/trivia/ZelToggleSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Zelvora {

void ZelToggleSound::Describe(engine::Schema<ZelToggleSound>& s) {
    s.field("soundObjectTag", &ZelToggleSound::soundObjectTag)
        .field("soundObject", &ZelToggleSound::soundObject);
    s.field("playerPref", &ZelToggleSound::playerPref).field("currentState", &ZelToggleSound::currentState);
    s.field("volumeOn", &ZelToggleSound::volumeOn).field("volumeOff", &ZelToggleSound::volumeOff);
    s.op("ToggleSound", &ZelToggleSound::ToggleSound).op("StartSound", &ZelToggleSound::StartSound);
}

void ZelToggleSound::Awake() {
    if (!soundObject && !soundObjectTag.empty()) soundObject = engine().FindWithTag(soundObjectTag);
    auto* source = soundObject ? soundObject->GetComponent<engine::AudioSource>() : nullptr;
    // With nothing stored yet, the source's own volume is the default, so the first ApplyState
    // saves that volume instead of changing it.
    currentState = engine().prefs().GetFloat(engine::PrefSpace::Basic, playerPref,
                                             source ? source->volume : currentState);
    ApplyState();
}

void ZelToggleSound::ToggleSound() {
    // Any value other than volumeOn counts as off: with volumeOn at 1, a stored 0.4 becomes 1 on
    // the first press.
    currentState = currentState == volumeOn ? volumeOff : volumeOn;
    ApplyState();
}

void ZelToggleSound::StartSound() {
    if (auto* source = soundObject ? soundObject->GetComponent<engine::AudioSource>() : nullptr)
        source->Play();
}

void ZelToggleSound::ApplyState() {
    engine().prefs().SetFloat(engine::PrefSpace::Basic, playerPref, currentState);
    const float alpha = currentState == volumeOn ? 1.0f : 0.5f;
    if (auto* image = object().GetComponent<engine::Image>())
        image->color.a = alpha;
    else if (auto* text = object().GetComponent<engine::Text>())
        text->color.a = alpha;
    if (auto* source = soundObject ? soundObject->GetComponent<engine::AudioSource>() : nullptr)
        source->volume = currentState;
}

}  // namespace Zelvora
