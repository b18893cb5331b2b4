#pragma once
// The label narration of an organ model: a label button plays its clip; going back to the default clip
// leaves whatever is sounding alone.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
}

class InterchangeAudioClipLabels : public engine::Component {
  public:
    void ChangeAudioClipAndPlay(std::shared_ptr<engine::AudioClip> clip);
    void ChangeToDefaultAudioClip();
    static void Describe(engine::Schema<InterchangeAudioClipLabels>& s);

    engine::Ref<engine::AudioSource> labelAudioSource;
    std::shared_ptr<engine::AudioClip> defaultAudioClip;
};
