#pragma once
// Draws one mesh of a model with its materials. The Model component makes one per node that has a
// mesh; scenes and templates may also name a built-in shape ("Cube", "Quad", "Sphere"). The renderer
// reads these each frame.
//
// Materials go with the mesh's primitives, in order. Until someone sets them they are made, once, from
// the model's own materials (their colour, texture, lit or unlit, blend); a primitive beyond the list
// uses the last one. Setting a material's colour or keywords changes every renderer that shares it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"
#include "engine/render/ModelData.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    static void Describe(Schema<MeshRenderer>& s);
    void Awake() override;

    // The material of primitive `index` (the first by default), made from the model when none is set.
    Material& material(int index = 0);
    // Makes the materials from the model if there are none yet.
    void EnsureMaterials();
    // Takes the built-in `shape` as its model when it has none.
    void UseShape();

    std::shared_ptr<const ModelData> model;  // shared by every renderer of one loaded model
    int mesh = -1;                           // index into model->meshes
    Color color;                             // multiplies the material's base colour (`_Color`)
    std::string shape;                       // a built-in shape drawn when there is no model
    std::vector<std::shared_ptr<Material>> materials;
};

// The model's pictures as textures, made once per model and shared by its renderers.
std::shared_ptr<Texture> ModelTexture(const std::shared_ptr<const ModelData>& model, int image);

// Adds "MeshRenderer", "Camera", "Light", "Model", "ParticleSystem", "Skybox" and "Outline" to the registry.
void RegisterRenderComponents();

}  // namespace engine
