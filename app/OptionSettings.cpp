/*
 * Restores the App-space volumes to the mixer and sliders at start, then saves each music or
 * effects change as it is made. VolumeText, defined here, is also used by OptionMenu.
 */
#include "app/OptionSettings.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"

std::string VolumeText(float sliderValue) {
    return fmt::format("{}", sliderValue + 80.0f);
}

void OptionSettings::Start() {
    const engine::PrefStore& prefs = engine().prefs();
    auto apply = [&](const char* key, const char* parameter, engine::Slider* slider) {
        // Without a stored value the mixer and slider keep what they already have.
        if (!prefs.HasKey(engine::PrefSpace::App, key)) return;
        const float v = prefs.GetFloat(engine::PrefSpace::App, key);
        if (theMixer) theMixer->SetFloat(parameter, v);
        if (slider) slider->SetValueWithoutNotify(v);
    };
    // There is no master slider in this panel, so a stored master volume reaches the mixer alone.
    apply("MasterVol", "MasterVolume", nullptr);
    apply("MusicVol", "MusicVolume", musicSlider.get());
    apply("SFXVol", "SFXVolume", sfxSlider.get());
    if (musicLabel && musicSlider) musicLabel->SetText(VolumeText(musicSlider->value));
    if (sfxLabel && sfxSlider) sfxLabel->SetText(VolumeText(sfxSlider->value));
    // Build number 7 gives "V0.1.0(7)".
    if (appVersion) appVersion->SetText(fmt::format("V{}({})", kAppVersion, buildNumber));
}

void OptionSettings::SetMusicVol() {
    if (!musicSlider) return;
    const float v = musicSlider->value;
    // The cast drops the fraction towards zero, so -12.5 becomes -12 and reads "68%".
    if (musicLabel) musicLabel->SetText(fmt::format("{}%", int(v) + 80));
    if (theMixer) theMixer->SetFloat("MusicVolume", v);
    engine().prefs().SetFloat(engine::PrefSpace::App, "MusicVol", v);
}

void OptionSettings::SetSFXVol() {
    if (!sfxSlider) return;
    const float v = sfxSlider->value;
    if (sfxLabel) sfxLabel->SetText(fmt::format("{}%", int(v) + 80));
    if (theMixer) theMixer->SetFloat("SFXVolume", v);
    engine().prefs().SetFloat(engine::PrefSpace::App, "SFXVol", v);
}
