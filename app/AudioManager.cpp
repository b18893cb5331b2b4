/*
 * Copies each stored volume from the app preferences into the mixer parameter paired with it, for
 * example "SFXVol" into "SFXVolume". Values pass through unscaled, so they must be stored in the
 * mixer's own unit.
 */
#include "app/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"

void AudioManager::Start() {
    if (!theMixer) {
        engine::Log::Error("AudioManager: no mixer is set; the stored volumes are not applied");
        return;
    }
    static constexpr struct {
        const char* key;
        const char* parameter;
    } kVolumes[] = {{"MasterVol", "MasterVolume"}, {"MusicVol", "MusicVolume"}, {"SFXVol", "SFXVolume"}};
    const engine::PrefStore& prefs = engine().prefs();
    for (const auto& v : kVolumes)
        if (prefs.HasKey(engine::PrefSpace::App, v.key))
            theMixer->SetFloat(v.parameter, prefs.GetFloat(engine::PrefSpace::App, v.key));
}
