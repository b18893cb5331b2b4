/*
 * Declares five independent components whose fields and switching methods are registered by name
 * through Describe. Two of them arrange their objects at Start, and four keep their state in a
 * bool that a method flips.
 */
#pragma once
// Small two-state switches of card content, each bound to one button: two objects shown in turn, the
// dinosaur and the elephant, an animation played forward and back, an object toggled, the camera
// settings panel.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

class InterchangeGameObject : public engine::Component {
  public:
    void ResetInterchange();
    void Interchange();
    void Start() override { ResetInterchange(); }
    static void Describe(engine::Schema<InterchangeGameObject>& s);

    engine::Ref<engine::SceneObject> firstObject, secondObject;
    // True after an Interchange that showed firstObject, false after one that showed secondObject;
    // ResetInterchange does not write it.
    bool isChange = false;
};

class InterchangeTrexElephant : public engine::Component {
  public:
    void InterchangeStatus();
    void Start() override;
    static void Describe(engine::Schema<InterchangeTrexElephant>& s);

    engine::Ref<engine::Image> imageHolder;
    std::shared_ptr<engine::Sprite> trexIcon, elephantIcon;
    engine::Ref<engine::Animator> trexAnimator, elephantAnimator;
    engine::Ref<engine::SceneObject> elephantGameObject, trexGameObject;
    // Picks the branch of the next InterchangeStatus: true brings the elephant, false the trex.
    bool isTrex = false;
};

class TapPlayAnimation : public engine::Component {
  public:
    void SetTapStatus();
    void Reset();
    static void Describe(engine::Schema<TapPlayAnimation>& s);

    engine::Ref<engine::Animator> objectAnimation;
    bool isPlay = false;
    // Names of animator states, handed to Play as they are.
    std::string forwardAnimationName, reversedAnimationName;
};

class ToggleGameobject : public engine::Component {
  public:
    void Toggle();
    static void Describe(engine::Schema<ToggleGameobject>& s);

    engine::Ref<engine::SceneObject> go;
};

class CameraPanel : public engine::Component {
  public:
    void OpenPanel();
    static void Describe(engine::Schema<CameraPanel>& s);

    // Nothing applies this at start, so the scene's first picture and panel pose have to agree
    // with it.
    bool isOpen = false;
    engine::Ref<engine::Image> buttonImage;
    std::shared_ptr<engine::Sprite> settingsClose, settingsOpen;
    engine::Ref<engine::Animator> settingsPanelAnimation;
};
