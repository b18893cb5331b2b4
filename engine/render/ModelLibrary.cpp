/*
 * Loads models by resource path, stores the loader for models named by address, and turns a
 * model's animations into clips. Loaded models are remembered by file path through weak pointers,
 * so requests for one file share a copy for as long as somebody holds it. The address loader is a
 * single value for the whole process and is empty until one is installed.
 */
#include "engine/render/ModelLibrary.h"

#include <fmt/format.h>

#include <map>

#include "engine/render/GltfLoader.h"
#include "engine/storage/Resources.h"

namespace engine {
namespace {

ModelAddressLoader& AddressLoader() {
    // A local static is built on first use, so a loader can be installed even during static
    // initialisation.
    static ModelAddressLoader loader;
    return loader;
}

}  // namespace

std::shared_ptr<const ModelData> LoadModelResource(std::string_view resourcePath, std::string& error) {
    auto file = Resources::Find(resourcePath, {".glb", ".gltf"});
    if (!file) {
        error = fmt::format("no model resource '{0}' (looked for {0}.glb and {0}.gltf)", resourcePath);
        return nullptr;
    }
    // Main thread only, like every load of the engine.
    static std::map<std::string, std::weak_ptr<const ModelData>> loaded;
    // Normalising makes different spellings such as "a/./b.glb" and "a/b.glb" share one entry.
    std::string key = file->lexically_normal().string();
    if (auto it = loaded.find(key); it != loaded.end())
        if (auto model = it->second.lock()) return model;
    // Clears entries of models that are gone, so the map does not keep growing.
    std::erase_if(loaded, [](auto& entry) { return entry.second.expired(); });
    std::shared_ptr<const ModelData> model = LoadGltfFile(*file, error);
    // A failed load is not remembered, so the next request tries the file again.
    if (model) loaded[key] = model;
    return model;
}

void SetModelAddressLoader(ModelAddressLoader loader) {
    AddressLoader() = std::move(loader);
}
const ModelAddressLoader& GetModelAddressLoader() {
    return AddressLoader();
}

std::vector<std::shared_ptr<const AnimationClip>> ClipsOfModel(const ModelData& model,
                                                               const std::vector<std::string>& nodePaths,
                                                               bool loop) {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    for (const auto& animation : model.animations) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = animation.name;
        clip->length = animation.length;
        clip->loop = loop;
        for (const auto& channel : animation.channels) {
            // A channel without a valid node is dropped, but its clip stays, so there is one clip
            // per animation, in the same order.
            if (channel.node < 0 || std::size_t(channel.node) >= nodePaths.size()) continue;
            AnimationCurve curve;
            curve.path = nodePaths[std::size_t(channel.node)];
            curve.property = channel.path == AnimPath::Translation ? AnimationCurve::Property::Position
                             : channel.path == AnimPath::Rotation  ? AnimationCurve::Property::Rotation
                                                                   : AnimationCurve::Property::Scale;
            curve.step = channel.interpolation == AnimInterpolation::Step;
            curve.times = channel.times;
            curve.values = channel.values;
            clip->curves.push_back(std::move(curve));
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace engine
