#pragma once
// The owl on its card: keys set its animator's parameters (walk, take off, glide, eat ...), the arrows
// raise and lower it, the camera object turns to look at it, and two animator-state behaviours time
// its states: a looping state ended after a random time, and a clip played after a delay.
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class SnowyOwl : public engine::Component {
  public:
    void Awake() override;
    void Update() override;
    static void Describe(engine::Schema<SnowyOwl>& s);

    float speed = 0.2f;
    engine::Ref<engine::Animator> owl;

  private:
    engine::Routine FlyRoutine();
    engine::Routine IdleRoutine();
};

class CameraLookAtOwl : public engine::Component {
  public:
    void Update() override;
    static void Describe(engine::Schema<CameraLookAtOwl>& s);

    engine::Ref<engine::SceneObject> target;
};

// Ends its looping state with the trigger "EndLoop" after a time drawn from [loopTimeMin, loopTimeMax].
class LoopBehaviour : public engine::StateBehaviour {
  public:
    void OnStateEnter(engine::Animator& animator) override;
    void OnStateUpdate(engine::Animator& animator) override;
    static void Describe(engine::Schema<LoopBehaviour>& s);

    float loopTimeMin = 1, loopTimeMax = 2, loopTime = 0, timer = 0;
};

// Plays `firstAnimation` once, `delayTime` seconds into each visit of its state.
class AnimationDelay : public engine::StateBehaviour {
  public:
    void OnStateEnter(engine::Animator& animator) override;
    void OnStateUpdate(engine::Animator& animator) override;
    static void Describe(engine::Schema<AnimationDelay>& s);

    float delayTime = 0, startTime = 0;
    engine::Ref<engine::Animation> firstAnimation;

  private:
    bool played_ = false;
};
