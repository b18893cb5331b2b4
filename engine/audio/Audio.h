#pragma once
// Sound: clips, mixers with exposed parameters, sources and the listener.
//
// This build has no speaker: a null output device advances every playing source by real (unscaled)
// frame time in the engine's animate phase, so timing, looping and pausing behave as they would with
// sound, and effectiveGainDb() tells what level a source would play at.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

// Adds "AudioSource" and "AudioListener" to the registry.
void RegisterAudioComponents();

}  // namespace engine
