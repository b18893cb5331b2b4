#pragma once
// The settings panel of the home screen: music and effects sliders on the main mixer (stored in the app
// space) and the version label.
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class OptionSettings : public engine::Component {
  public:
    static constexpr const char* kAppVersion = "0.1.0";

    void Start() override;
    void SetMusicVol();
    void SetSFXVol();
    void SetMasterVol() {}

    static void Describe(engine::Schema<OptionSettings>& s) {
        s.field("theMixer", &OptionSettings::theMixer)
            .field("musicSlider", &OptionSettings::musicSlider)
            .field("sfxSlider", &OptionSettings::sfxSlider)
            .field("musicLabel", &OptionSettings::musicLabel)
            .field("sfxLabel", &OptionSettings::sfxLabel)
            .field("appVersion", &OptionSettings::appVersion)
            .field("buildNumber", &OptionSettings::buildNumber);
        s.op("SetMusicVol", &OptionSettings::SetMusicVol)
            .op("SetSFXVol", &OptionSettings::SetSFXVol)
            .op("SetMasterVol", &OptionSettings::SetMasterVol);
    }

    std::shared_ptr<engine::AudioMixer> theMixer;
    engine::Ref<engine::Slider> musicSlider, sfxSlider;
    engine::Ref<engine::Text> musicLabel, sfxLabel, appVersion;
    int buildNumber = 0;
};

// A slider value (mixer decibels, -80 to 0) as the user reads it: value + 80, as a decimal text.
std::string VolumeText(float sliderValue);
