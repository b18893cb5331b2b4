#pragma once
// UI that follows a model on screen: an info button and an icon label put at the model's screen point
// each physics step, and a label that glides toward its model and grows with it.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

class TextFollowObject : public engine::Component {
  public:
    void FixedUpdate() override;
    static void Describe(engine::Schema<TextFollowObject>& s);

    engine::Ref<engine::Button> info;
    engine::Ref<engine::Camera> aRCam;  // content cannot name the scene's camera: unset means "ARCamera"
};

class UIComponentFollowObject : public engine::Component {
  public:
    void FixedUpdate() override;
    static void Describe(engine::Schema<UIComponentFollowObject>& s);

    engine::Ref<engine::SceneObject> iconLabel;
};

class SmoothUIFollow : public engine::Component {
  public:
    void Awake() override;
    void FixedUpdate() override;
    static void Describe(engine::Schema<SmoothUIFollow>& s);

    engine::Ref<engine::SceneObject> mainParent, target;
    engine::Vec3 offSet{0, 0, 0};  // canvas units
    engine::Ref<engine::Canvas> canvas;
    float followSpeed = 5;
    float scaleMultiplier = 1;
    engine::Ref<engine::Camera> arCamera, persistentCamera;
};

// The anchored position (canvas units from the bottom left) that puts a UI object's pivot on a screen
// point (pixels from the top left), for an object directly under a canvas that fills the screen.
engine::Vec2 CanvasPointOf(engine::SceneObject& ui, engine::Vec3 screen);
// Puts the UI object's pivot on the screen point, anchoring it at the canvas's bottom left.
void PlaceAtScreenPoint(engine::SceneObject& ui, engine::Vec3 screen);
