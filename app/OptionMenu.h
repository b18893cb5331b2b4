#pragma once
// The general options view: master, music and effects volumes on the options mixer (stored in the
// basic space), the screen resolution, full screen and vertical sync, and a looping effect to test by.
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

class OptionMenu : public engine::Component {
  public:
    struct ResItem {
        int horizontal = 0;
        int vertical = 0;
        static void Describe(engine::Schema<ResItem>& s) {
            s.field("horizontal", &ResItem::horizontal).field("vertical", &ResItem::vertical);
        }
    };

    void Start() override;
    void ResLeft();
    void ResRight();
    void UpdateResLabel();
    void ApplyGraphics();
    void SetMasterVol();
    void SetMusicVol();
    void SetSFXVol();
    void PlaySFXLoop();
    void StopSFXLoop();

    static void Describe(engine::Schema<OptionMenu>& s);

    engine::Ref<engine::Toggle> fullscreenTog, vsyncTog;
    std::vector<ResItem> resolution;
    int selectedResolution = 0;
    engine::Ref<engine::Text> resolutionLabel;
    std::shared_ptr<engine::AudioMixer> theMixer;
    engine::Ref<engine::Slider> mastSlider, musicSlider, sfxSlider;
    engine::Ref<engine::Text> mastLabel, musicLabel, sfxLabel;
    engine::Ref<engine::AudioSource> sfxLoop;

  private:
    void SetVolume(engine::Slider* slider, engine::Text* label, const char* parameter, const char* key);
};
