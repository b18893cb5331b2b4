/*
 * Ties button, animation and sound together through the audio source's playing state.
 * PlayAudioSequece starts the sound and disables the button; Update does nothing while the sound
 * plays, then returns the animator to "idleLaunch" and enables the button again.
 */
#include "app/LaunchSequence.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"

void LaunchSequence::Start() {
    lauchButton = object().GetComponent<engine::Button>();
    audioSequence = object().GetComponent<engine::AudioSource>();
    if (!lauchButton) engine::Log::Error("LaunchSequence: there is no button on " + object().name());
    if (!audioSequence) engine::Log::Error("LaunchSequence: there is no audio source on " + object().name());
}

void LaunchSequence::PlayAudioSequece() {
    if (engine::AudioSource* audio = audioSequence.get()) audio->Play();
    if (engine::Animator* anim = lauchAnim.get()) anim->Play("ShuttleAnim");
    if (engine::Button* button = lauchButton.get()) button->SetInteractable(false);
}

void LaunchSequence::Update() {
    engine::AudioSource* audio = audioSequence.get();
    // With no audio source there is nothing to wait for, so the next Update re-enables the button.
    if (audio && audio->isPlaying()) return;
    // Entering the idle state again every frame would restart it, so only step into it.
    if (engine::Animator* anim = lauchAnim.get(); anim && anim->currentState() != "idleLaunch")
        anim->Play("idleLaunch");
    if (engine::Button* button = lauchButton.get()) button->SetInteractable(true);
}
