/*
 * Switches the main camera between clearing to a sky and clearing depth only, and turns the view
 * while the sky shows. Awake finds the camera, saves its clear flags and makes sure it has a
 * skybox; the button ops then change the flags, the icon and isARView. FixedUpdate reads isARView
 * and does nothing visible in the AR view. Otherwise it either turns this object by the pointer or
 * slowly turns the camera's object. OnDestroy puts the saved flags back.
 */
#include "scenes/RotateSkybox.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Skybox.h"
#include "engine/ui/Image.h"

void RotateSkybox::Describe(engine::Schema<RotateSkybox>& s) {
    using R = RotateSkybox;
    s.field("rotationSpeed", &R::rotationSpeed)
        .field("rotationMovement", &R::rotationMovement)
        .field("isRotateTouch", &R::isRotateTouch)
        .field("speedH", &R::speedH)
        .field("speedV", &R::speedV)
        .field("yaw", &R::yaw)
        .field("pitch", &R::pitch)
        .field("skyboxes", &R::skyboxes)
        .field("currentSkybox", &R::currentSkybox)
        .field("buttonImage", &R::buttonImage)
        .field("galaxyIcon", &R::galaxyIcon)
        .field("arViewIcon", &R::arViewIcon)
        .field("isARView", &R::isARView);
    s.op("ClickButtonARGalaxy", &R::ClickButtonARGalaxy)
        .op("ChangeCamFlagDepth", &R::ChangeCamFlagDepth)
        .op("ChangeCamFlagSkybox", &R::ChangeCamFlagSkybox);
}

void RotateSkybox::Awake() {
    arCam.Reset(engine::Camera::Main(engine()));
    engine::Camera* camera = arCam.get();
    if (!camera) {
        engine::Log::Warningf("<color=yellow>RotateSkybox on {}: no main camera to carry the sky</color>",
                              object().Path());
        // Leaving here keeps cameraFlags_ at -1 and both references empty, so the later steps that
        // need the camera or its sky skip themselves.
        return;
    }
    cameraFlags_ = int(camera->clearFlags);
    engine::Skybox* sky = camera->object().GetComponent<engine::Skybox>();
    if (!sky) sky = camera->object().AddComponent<engine::Skybox>();
    if (!skyboxes.empty()) sky->material = skyboxes[0];
    cameraSkybox.Reset(sky);
}

engine::Vec2 RotateSkybox::PointerAxes() {
    const engine::Input& input = engine().input();
    const engine::Vec2 now = input.touchCount() > 0 ? input.GetTouch(0).position : input.mousePosition();
    const bool down = input.touchCount() > 0 || input.GetMouseButton();
    engine::Vec2 moved{0, 0};
    // Movement counts only when the pointer was down in the previous step too. Otherwise a press
    // at x = 300 after a release at x = 100 would read as a drag of 20 units.
    if (down && pointerWasDown_) moved = (now - lastPointer_) * 0.1f;
    lastPointer_ = now;
    pointerWasDown_ = down;
    return {moved.x, -moved.y};
}

void RotateSkybox::FixedUpdate() {
    // Read even in the AR view, so that lastPointer_ stays current and a return to the galaxy view
    // doesn't start with a jump.
    const engine::Vec2 axes = PointerAxes();
    if (isARView) return;
    const engine::Input& input = engine().input();
    const bool held = input.touchCount() > 0 || input.GetMouseButton();
    if (held && isRotateTouch) {
        // PointerAxes has already flipped y, and the minus below flips it back. With both speeds
        // at 2, moving by +30 and +10 pixels gives axes of 3 and -1, adding 6 to yaw and 2 to
        // pitch.
        yaw += speedH * axes.x;
        pitch -= speedV * axes.y;
        transform().SetRotation(engine::QuatFromEuler({pitch, yaw, 0}));
        return;
    }
    engine::Skybox* sky = cameraSkybox.get();
    if (!sky) return;
    // Turns in world space: the turn comes before the camera's own rotation.
    engine::Transform& t = sky->object().transform();
    // Scaled by the step length, so the pace doesn't depend on the step rate: a speed of 2 with a
    // movement of 1 on y gives 0.04 per step of 0.02 s, or 2 per second.
    const engine::Vec3 turn = rotationMovement * (rotationSpeed * engine().time().fixedDeltaTime);
    t.SetRotation(engine::QuatFromEuler(turn) * t.rotation());
}

void RotateSkybox::OnDestroy() {
    // A value of -1 means Awake never saved any flags, so there is nothing to hand back.
    if (engine::Camera* camera = arCam.get(); camera && cameraFlags_ >= 0)
        camera->clearFlags = engine::CameraClearFlags(cameraFlags_);
}

void RotateSkybox::ChangeCamFlagDepth() {
    if (engine::Camera* camera = arCam.get()) camera->clearFlags = engine::CameraClearFlags::Depth;
    if (engine::Image* image = buttonImage.get()) image->sprite = galaxyIcon;
    isARView = true;
}

void RotateSkybox::ChangeCamFlagSkybox() {
    if (engine::Camera* camera = arCam.get()) camera->clearFlags = engine::CameraClearFlags::Skybox;
    if (engine::Image* image = buttonImage.get()) image->sprite = arViewIcon;
    isARView = false;
    if (skyboxes.empty()) return;
    // Steps on before showing: with three skies, index 0 goes to 1 and 2 wraps to 0. A negative
    // index from the scene can leave a negative remainder, which the next line turns into 0.
    currentSkybox = (currentSkybox + 1) % int(skyboxes.size());
    if (currentSkybox < 0) currentSkybox = 0;
    if (engine::Skybox* sky = cameraSkybox.get()) sky->material = skyboxes[currentSkybox];
}

void RotateSkybox::ClickButtonARGalaxy() {
    if (isARView)
        ChangeCamFlagSkybox();
    else
        ChangeCamFlagDepth();
}
