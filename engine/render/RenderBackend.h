#pragma once
// What the renderer hands a backend each frame, and what it asks of one. The renderer collects the
// frame on the CPU (cameras by depth, their visible renderers, the UI last); a backend (OpenGL in
// platform/gl) draws it into its own picture of the screen, reads that picture back, and shows it.
//
// Everything a RenderFrame points to lives until the frame's Draw returns. Backends keep their GPU
// copies of meshes by model and mesh, and of textures by id and version, and drop what went unused.
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/ModelData.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace engine {

// One primitive of one mesh, placed and coloured.
struct DrawItem {
    const std::shared_ptr<const ModelData>* model = nullptr;
    int mesh = 0;
    int primitive = 0;
    glm::mat4 world{1};
    glm::mat3 normalWorld{1};  // for normals: the inverse transpose of the world matrix
    Color color;               // material colour times the renderer's colour
    Color emission{0, 0, 0, 1};
    const Texture* texture = nullptr;  // none is plain white
    bool lit = true;
    bool blend = false;
    bool doubleSided = false;
    float distance = 0;  // from the camera, for drawing blended items back to front
    // An outline component's rim around this item's silhouette, in pixels (0: none).
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 0};
};

// One particle as a camera-facing square, in world space.
struct ParticleQuad {
    Vec3 position{0, 0, 0};
    float size = 0;  // the square's side in world units
    Color color;
};

// One camera's share of the frame.
struct CameraPass {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    Vec3 cameraPosition{0, 0, 0};
    UiRect viewport;  // pixels, origin top left
    CameraClearFlags clear = CameraClearFlags::SolidColor;
    Color clearColor;
    const Texture* background = nullptr;  // fills the viewport, cropped to keep its aspect
    // Clear flags Skybox: the sky's panorama (none: a gradient of its tint), seen through the view's
    // rotation. A camera without a sky clears to its colour instead.
    const Texture* sky = nullptr;
    Color skyTint{1, 1, 1, 1};
    std::uint32_t firstItem = 0;  // into RenderFrame::items: opaque first, then blended
    std::uint32_t itemCount = 0;
    std::uint32_t firstParticle = 0;  // into RenderFrame::particles, drawn after the items
    std::uint32_t particleCount = 0;
};

struct RenderFrame {
    int width = 0;  // the screen in pixels
    int height = 0;
    std::vector<CameraPass> passes;  // in drawing order
    std::vector<DrawItem> items;
    std::vector<ParticleQuad> particles;
    Vec3 lightDirection{0.3f, -0.8f, 0.5f};  // where the light shines to, unit length
    Color lightColor{1, 1, 1, 1};
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    const UiDrawList* ui = nullptr;  // drawn over every camera's picture

    void Clear() {
        passes.clear();
        items.clear();
        particles.clear();
        ui = nullptr;
    }
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Draws the frame into the backend's picture of the screen.
    virtual void Draw(const RenderFrame& frame) = 0;
    // The picture last drawn, top row first, RGBA; false when there is none.
    virtual bool ReadPixels(ImageRGBA& image) = 0;
    // Shows the picture last drawn (a window swaps; a headless surface does nothing).
    virtual void Present() {}
    // Draw calls of the last Draw, for budgets and tests.
    virtual int drawCalls() const { return 0; }
};

}  // namespace engine
