/*
 * Maps points between the world and the screen for a camera and picks the main camera of a scene.
 * Going out, a point passes through the view matrix, the projection and the viewport rectangle;
 * coming back, ViewDirection undoes the viewport and projection, and the object's rotation and
 * position do the rest. Both ways must clamp the field of view and use the aspect alike, or they
 * stop being inverses.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"

namespace engine {

void Camera::Describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("cullingMask", &Camera::cullingMask)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect);
}

Camera* Camera::Main(Engine& engine) {
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
    engine.ForEachObject(
        [&](SceneObject& o) {
            if (!o.activeInHierarchy() || o.destroyPending()) return;
            for (Camera* c : o.GetComponents<Camera>()) {
                if (!c->enabled()) continue;
                if (!tagged && o.CompareTag("MainCamera")) tagged = c;
                // The strict comparison keeps the first camera visited when depths are equal.
                if (!lowest || c->depth < lowest->depth) lowest = c;
            }
        },
        false);
    return tagged ? tagged : lowest;
}

UiRect Camera::pixelRect() const {
    const Screen& screen = engine().screen();
    // Both edges are clamped before the size is taken: x = -0.5 with width 1 covers 0 to 0.5,
    // which is 400 pixels of an 800 pixel screen.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    return {x0 * screen.width, y0 * screen.height, std::max(0.0f, x1 - x0) * screen.width,
            std::max(0.0f, y1 - y0) * screen.height};
}

float Camera::aspect() const {
    UiRect r = pixelRect();
    return r.width > 0 && r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = object().transform();
    // The object's scale is left out, so scaling it does not distort the view.
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the far plane beyond the near one, since the projection divides by their difference.
    float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearPlane, farPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = projectionMatrix() * view;
    UiRect r = pixelRect();
    // A point level with the camera has no projection; the viewport's centre stands in for it.
    if (std::abs(clip.w) < 1e-12f) return {r.x + r.width / 2, r.y + r.height / 2, view.z};
    float nx = clip.x / clip.w, ny = clip.y / clip.w;
    return {r.x + (nx + 1) / 2 * r.width, r.y + (1 - ny) / 2 * r.height, view.z};
}

namespace {
// The direction in camera space through a screen point.
Vec3 ViewDirection(const Camera& camera, Vec2 screen) {
    UiRect r = camera.pixelRect();
    float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? 1 - (screen.y - r.y) / r.height * 2 : 0;
    float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) / 2);
    // With z = 1, multiplying by a depth gives a point at that distance along the forward axis,
    // not along the slanted ray.
    return {nx * tanHalf * camera.aspect(), ny * tanHalf, 1};
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    Vec3 view = ViewDirection(*this, {screen.x, screen.y}) * screen.z;
    const Transform& t = object().transform();
    return t.position() + engine::Rotate(t.rotation(), view);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 view = ViewDirection(*this, screen);
    const Transform& t = object().transform();
    Ray ray;
    ray.direction = glm::normalize(engine::Rotate(t.rotation(), view));
    // The unnormalised vector is used here because its z of 1 lands exactly on the near plane.
    ray.origin = t.position() + engine::Rotate(t.rotation(), view * std::max(nearClipPlane, 1e-4f));
    return ray;
}

}  // namespace engine
