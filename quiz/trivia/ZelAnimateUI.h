#pragma once
// An intro animation that runs on real time, so it plays while the game is paused (time scale 0). The
// clip is sampled on the Animation of the same object.
#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class ZelAnimateUI : public engine::Component {
  public:
    void PlayAnimation();

    void Awake() override;
    void OnEnable() override {
        if (playOnEnabled) PlayAnimation();
    }
    void Update() override;
    static void Describe(engine::Schema<ZelAnimateUI>& s);

    AnimClip introAnimation;
    engine::Ref<engine::Animation> animationObject;
    float animationTime = 0;
    bool isAnimating = false;
    bool playOnEnabled = true;
    float currentTime = 0, previousTime = 0, deltaTime = 0;

  private:
    void Sample(float seconds);
};

}  // namespace Zelvora
