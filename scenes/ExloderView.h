#pragma once
// An exploded view of a model: one button opens it (its animation plays forward, the label view shows)
// and closes it again (the animation's "Reversed" state, the outlines reset, the labels hidden).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Animator;
class Image;
class View;
}  // namespace engine

class ExloderView : public engine::Component {
  public:
    static void Describe(engine::Schema<ExloderView>& s);

    void SetCloseStatus();
    void PlayExplodedViewAnimation();
    void CloseExplodedViewAnimation();
    void ResetStatus();

    engine::Ref<engine::Animator> objectAnimation;
    std::string animationName;
    engine::Ref<engine::Image> animationIcon;
    std::shared_ptr<engine::Sprite> openAnimation, closeAnimation;
    // The object carrying the outline selection of the model's parts; its ResetOutline is called.
    engine::Ref<engine::SceneObject> objectOutlineSelection;
    bool isAnimatorExist = true;
    bool isOutlineExist = false;
    engine::Ref<engine::View> labelView;
    bool isClose = false;
};
