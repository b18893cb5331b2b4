#pragma once
// The renderer of one engine: in the render phase of every frame it collects what the cameras see
// and hands it to its backend, then the UI painter's triangles, then answers the captures asked for.
//
//   auto& renderer = engine::Renderer::Of(engine);
//   renderer.SetBackend(std::make_unique<platform::GlBackend>(...));
//   renderer.SetUiPainter([](engine::Engine&, int w, int h, engine::UiDrawList& list) { ... });
//
// Cameras draw in the order of their depth (scene order among equals), each one only the renderers on
// the layers of its culling mask, opaque ones first and blended ones back to front. The UI draw list
// is painted last, over everything, at the screen's size. A renderer with more materials than its mesh
// has primitives draws its last primitive again with each extra material, over the first (a highlight
// or an overlay). Particles are drawn after a camera's meshes, blended. Without a backend the frame is still
// collected (tests read it), and a capture fails.
//
// A steady frame allocates nothing: every list keeps its capacity from the frames before.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Engine;
class Light;
class MeshRenderer;
class ParticleSystem;

class Renderer {
  public:
    using UiPainter = std::function<void(Engine&, int width, int height, UiDrawList&)>;
    using CaptureDone = std::function<void(const ImageRGBA&)>;

    static Renderer& Of(Engine& engine);
    explicit Renderer(Engine& engine);
    ~Renderer();

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const { return backend_.get(); }
    void SetUiPainter(UiPainter painter) { uiPainter_ = std::move(painter); }

    // The pixels of the screen as last drawn (what the user sees now); false without a backend.
    bool ReadScreen(ImageRGBA& image);
    // Calls `done` with the screen at the end of this frame's render phase (the next one outside it).
    void CaptureAtEndOfFrame(CaptureDone done);

    // The frame last handed to the backend, and how many frames were drawn.
    const RenderFrame& lastFrame() const { return frame_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Off: the render phase does nothing (the terminal front end).
    bool enabled = true;

    // Collects and draws one frame now (the render phase calls this).
    void Render();

  private:
    void Collect();
    void CollectCamera(Camera& camera);

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    UiPainter uiPainter_;
    RenderFrame frame_;
    UiDrawList ui_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<DrawItem> blended_;
    Light* light_ = nullptr;
    std::vector<CaptureDone> captures_, capturing_;
    ImageRGBA capture_;
    std::uint64_t framesDrawn_ = 0;
};

}  // namespace engine
