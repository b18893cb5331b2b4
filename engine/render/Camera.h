#pragma once
// A camera: where the scene is seen from and how it reaches the screen. Perspective projection with a
// vertical field of view, near and far planes, a culling mask with one bit per layer, what is cleared
// before drawing (colour and depth, the sky, depth only, or nothing), a depth that orders cameras (lower
// draws first), and a viewport as a share of the screen. A background texture, when set, fills the viewport
// before anything else is drawn, cropped to keep its aspect (the AR camera's camera image).
//
// Screen points are pixels with the origin at the top left and y down, as touches and the UI have them.
// The engine's axes: left-handed, y up, the camera looks along its +z.
#include <glm/mat4x4.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace engine {

// Skybox: the camera starts from the sky of its Skybox component (its background colour without one).
enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2, Skybox = 3 };

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    static void Describe(Schema<Camera>& s);

    // The first enabled camera tagged "MainCamera", else the enabled camera with the lowest depth.
    static Camera* Main(Engine& engine);

    // x, y: screen pixels; z: distance in front of the camera along its forward axis (negative behind).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The inverse: a screen point at distance z in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // From the camera through the screen point, starting on the near plane.
    Ray ScreenPointToRay(Vec2 screen) const;
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }

    // The viewport in screen pixels (the engine's screen size times `rect`).
    UiRect pixelRect() const;
    float aspect() const;
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.05f;
    float farClipPlane = 1000;
    int cullingMask = -1;  // every layer
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.08f, 0.09f, 0.12f, 1};
    float depth = 0;
    Vec4 rect{0, 0, 1, 1};  // x, y, width, height as shares of the screen, from the top left
    std::shared_ptr<Texture> backgroundTexture;
};

}  // namespace engine
