#pragma once
// The OpenGL render backend (OpenGL 3.3 core, functions through libepoxy). It needs a current GL
// context, which the window makes (platform/window/Window.h), and draws every frame into a framebuffer
// object of its own: captures read that picture at any time, and Present copies it to the window.
//
// Meshes are uploaded once per model, mesh and primitive; textures once per id and again when their
// version changes; what no frame used for a few seconds is dropped. One shader draws the meshes (lit or
// unlit, textured, with an emission colour) and the particles (camera-facing squares with a round dot,
// one draw call per camera), one the camera backgrounds and the UI (one draw call per UI command, with
// a scissor for its clip), one the sky (a panorama looked up by direction), and one the outlines (the
// mesh pushed out by a number of pixels, kept off the mesh itself by the stencil).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace platform {

class GlBackend : public engine::RenderBackend {
  public:
    // Null with `error` when the context lacks what the backend needs or a shader does not compile.
    // `present` shows the default framebuffer (the window's swap); none for a headless surface.
    static std::unique_ptr<GlBackend> Create(std::function<void()> present, std::string& error);
    ~GlBackend() override;

    void Draw(const engine::RenderFrame& frame) override;
    bool ReadPixels(engine::ImageRGBA& image) override;
    void Present() override;
    int drawCalls() const override { return drawCalls_; }

    std::size_t cachedMeshes() const { return meshes_.size(); }
    std::size_t cachedTextures() const { return textures_.size(); }

  private:
    struct MeshKey {
        const engine::ModelData* model;
        int mesh, primitive;
        bool operator==(const MeshKey&) const = default;
    };
    struct MeshKeyHash {
        std::size_t operator()(const MeshKey& k) const {
            return std::hash<const void*>()(k.model) ^ (std::size_t(k.mesh) * 0x9E3779B9u) ^
                   (std::size_t(k.primitive) << 20);
        }
    };
    struct GpuMesh {
        std::weak_ptr<const engine::ModelData> owner;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned name = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool smooth = true;
        std::uint64_t lastUsed = 0;
    };

    GlBackend() = default;
    bool Init(std::string& error);
    void EnsureTarget(int width, int height);
    const GpuMesh* MeshFor(const engine::DrawItem& item);
    unsigned TextureFor(const engine::Texture* texture);
    void DrawPass(const engine::RenderFrame& frame, const engine::CameraPass& pass);
    void DrawBackground(const engine::CameraPass& pass);
    void DrawSky(const engine::CameraPass& pass);
    void DrawOutlines(const engine::RenderFrame& frame, const engine::CameraPass& pass,
                      const glm::mat4& viewProjection);
    void DrawParticles(const engine::RenderFrame& frame, const engine::CameraPass& pass,
                       const glm::mat4& viewProjection);
    void DrawUi(const engine::RenderFrame& frame);
    void DropUnused();

    std::function<void()> present_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool drewAFrame_ = false;

    unsigned meshProgram_ = 0, flatProgram_ = 0, skyProgram_ = 0, outlineProgram_ = 0;
    struct {
        int inverseViewProjection, tint, textured, texture;
    } sky_{};
    struct {
        int world, viewProjection, viewport, width, color;
    } outline_{};
    unsigned skyVao_ = 0, skyVbo_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;
    std::vector<std::uint32_t> particleIndices_;
    unsigned dot_ = 0;  // the particles' round dot
    struct {
        int world, viewProjection, normalWorld, color, emission, lit, lightDirection, lightColor, ambient,
            texture;
    } mesh_{};
    struct {
        int screen, texture;
    } flat_{};
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    std::size_t uiVboBytes_ = 0, uiIboBytes_ = 0;
    unsigned white_ = 0;

    std::unordered_map<MeshKey, GpuMesh, MeshKeyHash> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<float> staging_;
    std::vector<std::uint8_t> readback_;
    std::uint64_t frame_ = 0;
    int drawCalls_ = 0;
};

}  // namespace platform
