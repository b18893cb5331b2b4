#pragma once
// The sound on/off button: switches the volume of a sound object between `volumeOn` and `volumeOff`,
// keeps the choice in the preference store (basic space, under `playerPref`) and dims its own graphic
// while the sound is off.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelToggleSound : public engine::Component {
  public:
    void ToggleSound();
    void StartSound();

    void Awake() override;
    static void Describe(engine::Schema<ZelToggleSound>& s);

    std::string soundObjectTag = "GameController";
    engine::Ref<engine::SceneObject> soundObject;
    std::string playerPref = "SoundVolume";
    float currentState = 1;
    float volumeOn = 1;
    float volumeOff = 0;

  private:
    void ApplyState();
};

}  // namespace Zelvora
