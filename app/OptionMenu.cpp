/*
 * Connects an options view to the screen, an audio mixer and stored preferences. Start fills the
 * controls from the current screen and the saved volumes. After that the volume setters take
 * effect at once, while the arrows only move selectedResolution and its label until ApplyGraphics
 * passes the choice to the screen. Volumes use the same key names as OptionSettings but in the
 * Basic space instead of App, so the two views keep separate values.
 */
#include "app/OptionMenu.h"

#include <fmt/format.h>

#include "app/OptionSettings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"

void OptionMenu::Describe(engine::Schema<OptionMenu>& s) {
    s.field("fullscreenTog", &OptionMenu::fullscreenTog)
        .field("vsyncTog", &OptionMenu::vsyncTog)
        .field("resolution", &OptionMenu::resolution)
        .field("selectedResolution", &OptionMenu::selectedResolution)
        .field("resolutionLabel", &OptionMenu::resolutionLabel)
        .field("theMixer", &OptionMenu::theMixer)
        .field("mastSlider", &OptionMenu::mastSlider)
        .field("musicSlider", &OptionMenu::musicSlider)
        .field("sfxSlider", &OptionMenu::sfxSlider)
        .field("mastLabel", &OptionMenu::mastLabel)
        .field("musicLabel", &OptionMenu::musicLabel)
        .field("sfxLabel", &OptionMenu::sfxLabel)
        .field("sfxLoop", &OptionMenu::sfxLoop);
    s.op("ResLeft", &OptionMenu::ResLeft)
        .op("ResRight", &OptionMenu::ResRight)
        .op("UpdateResLabel", &OptionMenu::UpdateResLabel)
        .op("ApplyGraphics", &OptionMenu::ApplyGraphics)
        .op("SetMasterVol", &OptionMenu::SetMasterVol)
        .op("SetMusicVol", &OptionMenu::SetMusicVol)
        .op("SetSFXVol", &OptionMenu::SetSFXVol)
        .op("PlaySFXLoop", &OptionMenu::PlaySFXLoop)
        .op("StopSFXLoop", &OptionMenu::StopSFXLoop);
}

void OptionMenu::Start() {
    const engine::Screen& screen = engine().screen();
    // The WithoutNotify setters fill the controls without raising change events, so loading is not
    // mistaken for user input.
    if (fullscreenTog) fullscreenTog->SetIsOnWithoutNotify(screen.fullScreen);
    if (vsyncTog) vsyncTog->SetIsOnWithoutNotify(screen.vSyncCount != 0);
    bool found = false;
    // The loop runs to the end, so if a size is listed twice the last match is selected.
    for (std::size_t i = 0; i < resolution.size(); ++i)
        if (resolution[i].horizontal == screen.width && resolution[i].vertical == screen.height) {
            selectedResolution = int(i);
            found = true;
            UpdateResLabel();
        }
    // A screen size outside the list is still shown, for example "1366 x 768", but
    // selectedResolution keeps its value and the arrows step from there.
    if (!found && resolutionLabel)
        resolutionLabel->SetText(fmt::format("{} x {}", screen.width, screen.height));

    const engine::PrefStore& prefs = engine().prefs();
    // Ties each preference key to its mixer parameter, slider and label. SetVolume must be given
    // the same pairs, or a saved volume would not be restored.
    const struct {
        const char* key;
        const char* parameter;
        engine::Slider* slider;
        engine::Text* label;
    } volumes[] = {{"MasterVol", "Master Volume", mastSlider.get(), mastLabel.get()},
                   {"MusicVol", "Music Volume", musicSlider.get(), musicLabel.get()},
                   {"SFXVol", "SFX Volume", sfxSlider.get(), sfxLabel.get()}};
    for (const auto& v : volumes) {
        if (prefs.HasKey(engine::PrefSpace::Basic, v.key)) {
            const float value = prefs.GetFloat(engine::PrefSpace::Basic, v.key);
            if (theMixer) theMixer->SetFloat(v.parameter, value);
            if (v.slider) v.slider->SetValueWithoutNotify(value);
        }
        // Done outside the key check, so with nothing stored the label still shows the slider's
        // initial value.
        if (v.label && v.slider) v.label->SetText(VolumeText(v.slider->value));
    }
}

void OptionMenu::ResLeft() {
    // At the first entry the selection stays put instead of wrapping round.
    if (selectedResolution > 0) --selectedResolution;
    UpdateResLabel();
}

void OptionMenu::ResRight() {
    // The cast comes before the subtraction: an empty list gives -1 and nothing moves, whereas
    // unsigned 0 - 1 would become a huge bound.
    if (selectedResolution < int(resolution.size()) - 1) ++selectedResolution;
    UpdateResLabel();
}

void OptionMenu::UpdateResLabel() {
    if (selectedResolution < 0 || std::size_t(selectedResolution) >= resolution.size()) {
        engine::Log::Warningf("OptionMenu: there is no resolution {}", selectedResolution);
        return;
    }
    const ResItem& r = resolution[std::size_t(selectedResolution)];
    if (resolutionLabel) resolutionLabel->SetText(fmt::format("{} x {}", r.horizontal, r.vertical));
}

void OptionMenu::ApplyGraphics() {
    engine::Screen& screen = engine().screen();
    // Set before the index check, so vertical sync applies even without a valid resolution. An
    // unset toggle counts as off.
    screen.vSyncCount = vsyncTog && vsyncTog->isOn ? 1 : 0;
    if (selectedResolution < 0 || std::size_t(selectedResolution) >= resolution.size()) {
        engine::Log::Warningf("OptionMenu: there is no resolution {}", selectedResolution);
        return;
    }
    const ResItem& r = resolution[std::size_t(selectedResolution)];
    screen.SetResolution(r.horizontal, r.vertical, fullscreenTog && fullscreenTog->isOn);
}

void OptionMenu::SetVolume(engine::Slider* slider, engine::Text* label, const char* parameter,
                           const char* key) {
    // The mixer and the preference take the slider's raw value and only the label is shifted:
    // -12.5 is stored as -12.5 and shown as 67.5.
    if (!slider) return;
    if (label) label->SetText(VolumeText(slider->value));
    if (theMixer) theMixer->SetFloat(parameter, slider->value);
    engine().prefs().SetFloat(engine::PrefSpace::Basic, key, slider->value);
}

void OptionMenu::SetMasterVol() {
    SetVolume(mastSlider.get(), mastLabel.get(), "Master Volume", "MasterVol");
}
void OptionMenu::SetMusicVol() {
    SetVolume(musicSlider.get(), musicLabel.get(), "Music Volume", "MusicVol");
}
void OptionMenu::SetSFXVol() {
    SetVolume(sfxSlider.get(), sfxLabel.get(), "SFX Volume", "SFXVol");
}

void OptionMenu::PlaySFXLoop() {
    if (sfxLoop) sfxLoop->Play();
}

void OptionMenu::StopSFXLoop() {
    if (sfxLoop) sfxLoop->Stop();
}
