/*
 * Fills in what a mesh renderer draws with when nothing was set: a built-in shape for a missing
 * model, and materials made from the model's data or a plain default. It also turns a model's
 * images into shared textures and registers the render components. A material list that is already
 * filled is not rebuilt when the model or mesh changes later.
 */
#include "engine/render/MeshRenderer.h"

#include <map>
#include <mutex>

#include "engine/reflect/Registry.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Model.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"

namespace engine {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
    s.field("shape", &MeshRenderer::shape);
    s.field("materials", &MeshRenderer::materials);
}

void MeshRenderer::Awake() {
    UseShape();
}

void MeshRenderer::UseShape() {
    // A model that is already set wins over the shape.
    if (!model && !shape.empty()) {
        model = BuiltinMesh(shape);
        if (model && mesh < 0) mesh = 0;
    }
}

void MeshRenderer::EnsureMaterials() {
    if (!materials.empty()) return;
    const MeshData* m =
        model && mesh >= 0 && mesh < int(model->meshes.size()) ? &model->meshes[mesh] : nullptr;
    // The list must not stay empty, so a renderer without a usable mesh gets one default material.
    // Later calls keep it, even if a model has been set since.
    if (!m || m->primitives.empty()) {
        materials.push_back(std::make_shared<Material>("Default"));
        return;
    }
    for (const MeshPrimitive& p : m->primitives) {
        auto made = std::make_shared<Material>("Default");
        // A primitive with index -1 or one out of range keeps the plain default.
        if (p.material >= 0 && p.material < int(model->materials.size())) {
            const MaterialData& d = model->materials[p.material];
            made->name = d.name;
            made->color = d.baseColor;
            made->mainTexture = ModelTexture(model, d.baseColorTexture);
            made->lit = !d.unlit;
            made->blend = d.blend;
            made->doubleSided = d.doubleSided;
        }
        materials.push_back(std::move(made));
    }
}

Material& MeshRenderer::material(int index) {
    EnsureMaterials();
    // Missing entries are padded with defaults: with two materials, index 4 adds three and returns
    // the fifth.
    if (index < 0) index = 0;
    while (int(materials.size()) <= index) materials.push_back(std::make_shared<Material>("Default"));
    return *materials[index];
}

std::shared_ptr<Texture> ModelTexture(const std::shared_ptr<const ModelData>& model, int image) {
    if (!model || image < 0 || image >= int(model->images.size())) return nullptr;
    struct Entry {
        // Weak, so the cache does not keep a model alive.
        std::weak_ptr<const ModelData> model;
        std::vector<std::shared_ptr<Texture>> textures;
    };
    static std::mutex mutex;
    static std::map<const ModelData*, Entry> cache;
    std::lock_guard lock(mutex);
    // Must come before the lookup: a new model can be allocated at the address of a freed one and
    // would otherwise get its textures.
    std::erase_if(cache, [](const auto& e) { return e.second.model.expired(); });
    Entry& entry = cache[model.get()];
    // A new entry's weak pointer is empty and counts as expired, so this also sets up first use.
    if (entry.model.expired()) {
        entry.model = model;
        entry.textures.assign(model->images.size(), nullptr);
    }
    auto& texture = entry.textures[image];
    if (!texture) {
        const ImageRGBA& source = model->images[image];
        texture = std::make_shared<Texture>();
        texture->width = source.width;
        texture->height = source.height;
        texture->pixels = source.pixels;
    }
    return texture;
}

void RegisterRenderComponents() {
    auto& r = Registry::Instance();
    r.Add<MeshRenderer>("MeshRenderer");
    r.Add<Camera>("Camera");
    r.Add<Light>("Light");
    r.Add<Model>("Model");
    r.Add<ParticleSystem>("ParticleSystem");
    r.Add<Skybox>("Skybox");
    r.Add<Outline>("Outline");
}

}  // namespace engine
