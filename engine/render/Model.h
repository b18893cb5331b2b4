#pragma once
// A 3D model placed on this object: its nodes become child objects (named as in the file, with their
// transforms), each node with a mesh gets a MeshRenderer, and its animations become clips.
//
// The model is named by `resourcePath` (read at once, shared by every Model that names it) or by
// `address` in the content packs (arrives a few frames later; the pack's reference is held until this
// component is destroyed). Clips go to this object's Animator (the states named like an animation) or
// Animation (the animation named by its clipName, or `clip`); with neither, an Animation is added that
// loops `clip` (the first animation when empty), so an animal breathes as soon as it appears.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/render/ModelData.h"

namespace engine {

class SceneObject;

class Model : public Component {
  public:
    static void Describe(Schema<Model>& s);

    bool isLoaded() const { return data_ != nullptr; }
    const std::shared_ptr<const ModelData>& data() const { return data_; }
    // The object made for node `index` of the model; null before it is loaded or once it is gone.
    SceneObject* NodeObject(int index) const;

    void Awake() override;
    void OnDestroy() override;

    std::string resourcePath;
    std::string address;
    std::string clip;  // the animation to play; "" for the model's first
    bool loop = true;  // clips start over at their end (idle animations)

  private:
    void Place(std::shared_ptr<const ModelData> model);

    std::shared_ptr<const ModelData> data_;
    std::shared_ptr<void> hold_;
    std::vector<Ref<SceneObject>> nodes_;
};

}  // namespace engine
