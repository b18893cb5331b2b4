#pragma once
// Behaviours that card content brings along: a model fading out and in, a chameleon changing its skin,
// a seconds counter, and a model flipped between its front and its back.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"

// Fades the first renderer below it: FadeOut to transparent and FadeIn back, each over one second.
class LerpAlpha : public engine::Component {
  public:
    void Awake() override;
    void Update() override;
    void FadeIn();
    void FadeOut();
    void AlphaStatus();
    void EnableLerp(bool enable) { enableLerp = enable; }
    static void Describe(engine::Schema<LerpAlpha>& s);

    engine::Color originalColor, lerpColor, colorStart, colorEnd;
    float timeSinceStartedLerping = 0;
    bool enableLerp = true;
    bool isFade = false;

  private:
    engine::Ref<engine::MeshRenderer> renderer_;
};

// Gives the body and both eyes one of the skins, picked at random, first after `timeToChange` seconds
// and then every `changeRate` seconds.
class ChameleonTextureChange : public engine::Component {
  public:
    void Start() override;
    void ChangeSkin();
    static void Describe(engine::Schema<ChameleonTextureChange>& s);

    engine::Ref<engine::MeshRenderer> defaultBodyRenderer, defaultLeftEyeRenderer, defaultRightEyeRenderer;
    std::vector<std::shared_ptr<engine::Material>> skinMaterial;
    float timeToChange = 1, changeRate = 1;
};

// Once started it adds each physics step's time and shows the whole seconds; it counts up, never stopping.
class CountDownCounter : public engine::Component {
  public:
    void SetInitiateStatus() { isInitiated = true; }
    void CountDown();
    void FixedUpdate() override;
    static void Describe(engine::Schema<CountDownCounter>& s);

    engine::Ref<engine::Text> numDisplay;
    bool isInitiated = false;
    float currentNum = 0;
};

// Flips a model over in a second, front to back and back again, showing the objects of the side that
// faces up once the turn is done.
class RotateClamp : public engine::Component {
  public:
    void Rotatestatus();
    void EnableDisableObject(bool front, bool back);
    static void Describe(engine::Schema<RotateClamp>& s);

    engine::Ref<engine::SceneObject> objectToRotate;
    std::vector<engine::Ref<engine::SceneObject>> frontObject, backObject;
    bool isRear = false;

  private:
    engine::Routine Flip();
};
