#pragma once
// Applies the stored volumes to the mixer when its scene starts; a volume never stored leaves the
// mixer's own default.
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class AudioManager : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Schema<AudioManager>& s) { s.field("theMixer", &AudioManager::theMixer); }

    std::shared_ptr<engine::AudioMixer> theMixer;
};
