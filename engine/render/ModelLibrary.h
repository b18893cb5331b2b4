#pragma once
// Where Model components get their model data. Models named by resource path ("Models/Lion" for
// assets/resources/Models/Lion.glb or .gltf) are read once and shared while any holder keeps them.
// Models named by address come from whoever installed the address loader at start-up (the content
// packs); the engine itself knows no packs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/render/ModelData.h"

namespace engine {

class Engine;

// The shared model of a resource path; null with `error` set when there is none or it is refused.
std::shared_ptr<const ModelData> LoadModelResource(std::string_view resourcePath, std::string& error);

// Starts loading the model at `address`; calls `done` once, on a later frame, with the model or null
// (the loader logs why). The returned hold keeps the model's reference: dropping it releases it, and
// dropping it before `done` ran cancels the load.
using ModelDone = std::function<void(std::shared_ptr<const ModelData>)>;
using ModelAddressLoader =
    std::function<std::shared_ptr<void>(Engine& engine, const std::string& address, ModelDone done)>;
void SetModelAddressLoader(ModelAddressLoader loader);
const ModelAddressLoader& GetModelAddressLoader();

// The model's animations as clips whose curves name the node objects that Model makes, by their path
// below the Model's object (`nodePaths[i]` for node i).
std::vector<std::shared_ptr<const AnimationClip>> ClipsOfModel(const ModelData& model,
                                                               const std::vector<std::string>& nodePaths,
                                                               bool loop);

}  // namespace engine
