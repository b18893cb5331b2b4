#pragma once
// One-purpose switches of card content: the seasons' particles that follow where the content is, a
// picture's shader effect, a picture chosen by name, and the removal of a placed copy.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

// Held in front of the camera (its holder's parent is the camera's holder, named `heldParentName`) the
// front particles show; on its card the falling ones show instead.
class ChangeSeasonsPosition : public engine::Component {
  public:
    void Update() override;
    static void Describe(engine::Schema<ChangeSeasonsPosition>& s);

    engine::Ref<engine::SceneObject> particleFront, particleDown;
    std::string heldParentName = "Object Target";
};

class ChangeShaderEffect : public engine::Component {
  public:
    void Start() override;
    void SetEffectOn();
    void SetEffectOff();
    static void Describe(engine::Schema<ChangeShaderEffect>& s);

    engine::Ref<engine::Image> mat;  // its own image, whose material carries the two keywords
};

class ImageSelectionOnClick : public engine::Component {
  public:
    void ChangeImagePlaceHolder(std::string imageName);
    void ResetImageTransform();
    static void Describe(engine::Schema<ImageSelectionOnClick>& s);

    engine::Vec3 originTrandsformScale{1, 1, 1};
    engine::Ref<engine::Image> imageInfoPlaceholder;
    std::vector<std::shared_ptr<engine::Sprite>> imageInfoSprite;
};

// The scene's one remover of a placed copy: the copy sits three first children below it.
class DestroyPrefab : public engine::Component {
  public:
    void Awake() override;
    void OnDestroy() override;
    void DestroyPrefabObject();
    static void Describe(engine::Schema<DestroyPrefab>& s);

    static inline engine::Ref<DestroyPrefab> instance;
};

// A sprite's name: the last part of the resource path it was loaded by, without an extension.
std::string SpriteName(const engine::Sprite& sprite);
