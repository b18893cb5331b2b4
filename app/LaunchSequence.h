#pragma once
// The launch picture: its button plays the launch sound and animation, and comes back once the sound ends.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Button.h"

class LaunchSequence : public engine::Component {
  public:
    void PlayAudioSequece();

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<LaunchSequence>& s) {
        s.field("lauchAnim", &LaunchSequence::lauchAnim);
        s.op("PlayAudioSequece", &LaunchSequence::PlayAudioSequece);
    }

    engine::Ref<engine::Animator> lauchAnim;
    engine::Ref<engine::Button> lauchButton;         // found on this object at start
    engine::Ref<engine::AudioSource> audioSequence;  // likewise
};
