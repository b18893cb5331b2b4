/*
 * Turns the scene into a RenderFrame in each render phase and passes it to the backend. Render
 * drives it: Collect walks the scene once and sorts components into member lists, then
 * CollectCamera runs per camera and appends one pass with its items and particles. Passes refer to
 * the shared item and particle vectors by start and count, so everything a pass owns must be
 * appended contiguously. The lists hold plain pointers into the scene and are refilled on each
 * Collect.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"

namespace engine {

namespace {
// Weak pointers, so this registry does not keep a renderer alive after its engine has dropped the
// hook that owns it.
std::map<Engine*, std::weak_ptr<Renderer>>& Services() {
    static std::map<Engine*, std::weak_ptr<Renderer>> services;
    return services;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

Renderer& Renderer::Of(Engine& engine) {
    auto& services = Services();
    // An expired entry counts as not found, so a new engine at the address of a destroyed one gets
    // its own renderer.
    if (auto it = services.find(&engine); it != services.end())
        if (auto service = it->second.lock()) return *service;
    std::erase_if(services, [](auto& entry) { return entry.second.expired(); });
    // The phase hook owns the renderer, so it goes away with the engine.
    auto service = std::make_shared<Renderer>(engine);
    engine.AddPhaseHook(Phase::Render, [service](Engine&) { service->Render(); });
    services[&engine] = service;
    return *service;
}

Renderer::Renderer(Engine& engine) : engine_(engine) {}
Renderer::~Renderer() = default;

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = std::move(backend);
}

bool Renderer::ReadScreen(ImageRGBA& image) {
    return backend_ && backend_->ReadPixels(image);
}

void Renderer::CaptureAtEndOfFrame(CaptureDone done) {
    // Empty callbacks are dropped here because Render calls each one unchecked, and calling an
    // empty std::function throws.
    if (done) captures_.push_back(std::move(done));
}

void Renderer::Render() {
    // Captures asked for while disabled stay queued until a later Render runs with enabled set.
    if (!enabled) return;
    Collect();
    if (uiPainter_) {
        ui_.Clear();
        uiPainter_(engine_, frame_.width, frame_.height, ui_);
        // Collect has just reset this pointer, so a frame without a painter carries no UI. It
        // points at a member, which outlives the Draw call.
        frame_.ui = &ui_;
    }
    if (backend_) {
        backend_->Draw(frame_);
        ++framesDrawn_;
    }
    if (!captures_.empty()) {
        // Callbacks run from the swapped-out list, so one that asks for another capture adds to
        // captures_ for the next Render and does not disturb this loop.
        capturing_.swap(captures_);
        bool read = backend_ && backend_->ReadPixels(capture_);
        if (!read) {
            Log::Warningf("Screen capture: nothing was drawn to capture");
            // A failed read still calls every callback, with an empty picture in place of pixels
            // left from an earlier capture.
            capture_ = ImageRGBA{};
        }
        for (auto& done : capturing_) done(capture_);
        capturing_.clear();
    }
    // Comes after the captures so they read the picture just drawn before it is shown.
    if (backend_) backend_->Present();
}

void Renderer::Collect() {
    frame_.Clear();
    frame_.width = engine_.screen().width;
    frame_.height = engine_.screen().height;
    cameras_.clear();
    renderers_.clear();
    particleSystems_.clear();
    light_ = nullptr;
    engine_.ForEachObject(
        [this](SceneObject& o) {
            // Objects that are inactive or about to be destroyed add nothing, so no list points at
            // them.
            if (!o.activeInHierarchy() || o.destroyPending()) return;
            for (const auto& c : o.components()) {
                Component* component = c.get();
                if (!component->enabled()) continue;
                // Each component goes to at most one list. Among directional lights the strongest
                // wins, and the strict comparison keeps the first of equals: intensities 1, 2, 2
                // select the second light.
                if (auto* r = dynamic_cast<MeshRenderer*>(component))
                    renderers_.push_back(r);
                else if (auto* ps = dynamic_cast<ParticleSystem*>(component))
                    particleSystems_.push_back(ps);
                else if (auto* cam = dynamic_cast<Camera*>(component))
                    cameras_.push_back(cam);
                else if (auto* l = dynamic_cast<Light*>(component))
                    if (l->type == LightType::Directional && (!light_ || l->intensity > light_->intensity))
                        light_ = l;
            }
        },
        false);

    // RenderFrame::Clear leaves the light fields alone, so both branches must set all three or
    // last frame's light would remain. Intensity scales the light's colour but not its ambient.
    if (light_) {
        frame_.lightDirection = glm::normalize(light_->object().transform().forward());
        float k = light_->intensity;
        frame_.lightColor = {light_->color.r * k, light_->color.g * k, light_->color.b * k, 1};
        frame_.ambient = light_->ambient;
    } else {
        frame_.lightDirection = glm::normalize(Vec3{0.3f, -0.8f, 0.5f});
        frame_.lightColor = {0.9f, 0.9f, 0.88f, 1};
        frame_.ambient = {0.4f, 0.4f, 0.45f, 1};
    }

    // Lower depth first; scene order among equals (an insertion sort: stable, and no allocation).
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    for (Camera* camera : cameras_) CollectCamera(*camera);
}

void Renderer::CollectCamera(Camera& camera) {
    CameraPass pass;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.cameraPosition = camera.object().transform().position();
    pass.viewport = camera.pixelRect();
    pass.clear = camera.clearFlags;
    pass.clearColor = camera.backgroundColor;
    pass.background = camera.backgroundTexture.get();
    if (pass.clear == CameraClearFlags::Skybox) {
        const Skybox* sky = camera.object().GetComponent<Skybox>();
        if (sky && sky->enabled() && sky->material) {
            pass.sky = sky->material->mainTexture.get();
            pass.skyTint = sky->material->color;
        } else {
            pass.clear = CameraClearFlags::SolidColor;
        }
    }
    // A camera with no visible area adds no pass, and leaves before any items are appended.
    if (pass.viewport.width <= 0 || pass.viewport.height <= 0) return;
    // Taken before anything is appended: if the first camera added 5 items, the second one's range
    // starts at 5.
    pass.firstItem = std::uint32_t(frame_.items.size());

    blended_.clear();
    for (MeshRenderer* r : renderers_) {
        SceneObject& o = r->object();
        if (!camera.SeesLayer(o.layer())) continue;
        if (!r->model) r->UseShape();
        // A reference on purpose: DrawItem keeps the address of this shared_ptr, and the address
        // of a local copy would dangle once the loop moves on.
        const auto& model = r->model;
        if (!model || r->mesh < 0 || r->mesh >= int(model->meshes.size())) continue;
        const MeshData& mesh = model->meshes[r->mesh];
        if (mesh.primitives.empty()) continue;
        // Must leave at least one material in the list, since the loop below indexes up to size()
        // - 1 and dereferences the result.
        r->EnsureMaterials();
        const Transform& t = o.transform();
        glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                          glm::scale(glm::mat4(1), t.lossyScale());
        // A flattened object (a scale of 0 on an axis, as a tween to nothing leaves it) has no inverse;
        // its own matrix keeps the normals finite.
        const glm::mat3 linear(world);
        const float det = glm::determinant(linear);
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale. A
        // uniform scale of 0.001 gives a determinant of 1e-9 and still takes this path.
        glm::mat3 normalWorld = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        const Outline* outline = o.GetComponent<Outline>();
        // An outline that would not show is treated as absent, so the item keeps its default width
        // of 0.
        if (outline && (!outline->enabled() || outline->outlineWidth <= 0 || outline->outlineColor.a <= 0))
            outline = nullptr;
        const int primitives = int(mesh.primitives.size());
        // Covers both mismatches: 2 primitives with 3 materials draw primitives 0, 1, 1 with
        // materials 0, 1, 2, while 3 primitives with 1 material all use material 0.
        const int draws = std::max(primitives, int(r->materials.size()));
        for (int k = 0; k < draws; ++k) {
            const int i = std::min(k, primitives - 1);  // extra materials draw the last primitive again
            if (mesh.primitives[i].indices.empty()) continue;
            const Material& m = *r->materials[std::min<std::size_t>(k, r->materials.size() - 1)];
            DrawItem item;
            item.model = &model;
            item.mesh = r->mesh;
            item.primitive = i;
            if (outline) {
                item.outlineWidth = outline->outlineWidth;
                item.outlineColor = outline->outlineColor;
            }
            item.world = world;
            item.normalWorld = normalWorld;
            item.color = Multiply(m.color, r->color);
            if (m.emissive())
                item.emission = m.emissionColor;
            else
                item.emission = {0, 0, 0, 1};
            item.texture = m.mainTexture.get();
            item.lit = m.lit;
            // A fading opaque material blends while it is see-through.
            item.blend = m.blend || item.color.a < 0.999f;
            item.doubleSided = m.doubleSided;
            // Measured to the object's origin, the translation column of world, so all primitives
            // of one object share the same distance.
            item.distance = glm::length(Vec3(world[3]) - pass.cameraPosition);
            if (item.blend)
                blended_.push_back(item);
            else
                frame_.items.push_back(item);
        }
    }
    // Farthest first, such as 9, 4, 1, so nearer see-through items blend over those behind them.
    std::sort(blended_.begin(), blended_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    frame_.items.insert(frame_.items.end(), blended_.begin(), blended_.end());
    // Counted after the blended items join the opaque ones, so one range covers both.
    pass.itemCount = std::uint32_t(frame_.items.size()) - pass.firstItem;

    pass.firstParticle = std::uint32_t(frame_.particles.size());
    for (ParticleSystem* ps : particleSystems_) {
        if (!camera.SeesLayer(ps->object().layer())) continue;
        const bool local = ps->main.simulationSpace == ParticleSimulationSpace::Local;
        const Vec3 scale = glm::abs(ps->transform().lossyScale());
        // A square has a single size, so it grows by the largest axis: a scale of (1, 3, 2) makes
        // it 3 times larger. The absolute value above keeps mirrored objects from giving a
        // negative size. World-space particles are used as they are.
        const float grow = local ? std::max({scale.x, scale.y, scale.z}) : 1.0f;
        const Transform& t = ps->transform();
        const glm::mat4 toWorld = local ? glm::translate(glm::mat4(1), t.position()) *
                                              glm::mat4_cast(t.rotation()) *
                                              glm::scale(glm::mat4(1), t.lossyScale())
                                        : glm::mat4(1);
        for (const Particle& p : ps->particles())
            frame_.particles.push_back(
                {Vec3(toWorld * glm::vec4(p.position, 1)), p.startSize * grow, p.startColor});
    }
    pass.particleCount = std::uint32_t(frame_.particles.size()) - pass.firstParticle;
    // Added last, once both ranges are final, because the vector stores a copy.
    frame_.passes.push_back(pass);
}

}  // namespace engine
