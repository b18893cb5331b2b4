/*
 * Registers the source and listener components under their names; the listener describes no fields
 * of its own.
 */
#include "engine/audio/Audio.h"

#include "engine/reflect/Registry.h"

namespace engine {

void AudioListener::Describe(Schema<AudioListener>&) {}

void RegisterAudioComponents() {
    auto& r = Registry::Instance();
    r.Add<AudioSource>("AudioSource");
    r.Add<AudioListener>("AudioListener");
}

}  // namespace engine
