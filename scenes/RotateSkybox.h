#pragma once
// The galaxy card's two views: the AR view (the camera picture behind the content) and the galaxy view
// (the camera clears to a sky that slowly turns, or that a finger turns). The button swaps between them;
// each return to the galaxy view shows the next sky of `skyboxes`. When the card's content goes away,
// the camera is handed back with the clear flags it had, so it never stays in a galaxy nobody can leave.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Camera;
class Image;
class Skybox;
}  // namespace engine

class RotateSkybox : public engine::Component {
  public:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<RotateSkybox>& s);

    void ClickButtonARGalaxy();
    void ChangeCamFlagDepth();
    void ChangeCamFlagSkybox();

    engine::Ref<engine::Camera> arCam;
    float rotationSpeed = 0;
    engine::Ref<engine::Skybox> cameraSkybox;
    engine::Vec3 rotationMovement{0, 0, 0};
    bool isRotateTouch = false;
    float speedH = 2, speedV = 2;
    float yaw = 0, pitch = 0;
    std::vector<std::shared_ptr<engine::Material>> skyboxes;
    int currentSkybox = 0;
    engine::Ref<engine::Image> buttonImage;
    std::shared_ptr<engine::Sprite> galaxyIcon, arViewIcon;
    bool isARView = false;

  private:
    // The pointer's movement since the last step, in the engine's axis units (a tenth of a pixel, y up).
    engine::Vec2 PointerAxes();
    engine::Vec2 lastPointer_{0, 0};
    bool pointerWasDown_ = false;
    int cameraFlags_ = -1;  // the camera's clear flags before this component took it
};
