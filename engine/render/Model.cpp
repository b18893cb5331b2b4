/*
 * Loads a model by resource path, or by address when no path is given, and builds its nodes as
 * objects below this one. Both routes end in Place, which creates the objects from the roots down
 * and then gives the clips to an Animator or Animation on the same object. Clip curves name their
 * nodes by path, so the paths are collected while the objects are made.
 */
#include "engine/render/Model.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelLibrary.h"

namespace engine {

void Model::Describe(Schema<Model>& s) {
    s.field("resourcePath", &Model::resourcePath)
        .field("address", &Model::address)
        .field("clip", &Model::clip)
        .field("loop", &Model::loop);
}

SceneObject* Model::NodeObject(int index) const {
    return index >= 0 && std::size_t(index) < nodes_.size() ? nodes_[std::size_t(index)].get() : nullptr;
}

void Model::Awake() {
    if (!resourcePath.empty()) {
        std::string error;
        auto model = LoadModelResource(resourcePath, error);
        if (!model) {
            Log::Errorf("Model on {}: {}", object().Path(), error);
            return;
        }
        Place(std::move(model));
        return;
    }
    if (address.empty()) return;
    const auto& loader = GetModelAddressLoader();
    if (!loader) {
        Log::Errorf("Model on {}: nothing loads models by address ({})", object().Path(), address);
        return;
    }
    // The model may arrive after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    Ref<Model> self(this);
    hold_ = loader(engine(), address, [self](std::shared_ptr<const ModelData> model) {
        if (Model* me = self.get(); me && model) me->Place(std::move(model));
    });
}

void Model::Place(std::shared_ptr<const ModelData> model) {
    // Only the first model is placed; a second would build the nodes again.
    if (data_) return;
    data_ = std::move(model);
    const ModelData& m = *data_;
    nodes_.assign(m.nodes.size(), nullptr);
    std::vector<std::string> paths(m.nodes.size());
    // Parents before children: the loader guarantees a forest, so walking down from the roots reaches each
    // once.
    std::vector<int> pending(m.roots.rbegin(), m.roots.rend());
    // The list works as a stack, filled in reverse so that siblings come off in file order: roots
    // 0 and 3 are stored as 3, 0, and node 0 is handled with its whole subtree before 3.
    while (!pending.empty()) {
        int index = pending.back();
        pending.pop_back();
        const NodeData& node = m.nodes[std::size_t(index)];
        SceneObject* parent = node.parent >= 0 ? nodes_[std::size_t(node.parent)].get() : &object();
        // Without a parent object the node is skipped, and so are its descendants, because its
        // children are never pushed.
        if (!parent) continue;
        SceneObject* o = engine().CreateObject(node.name, parent);
        o->SetLayer(object().layer());
        o->transform().localPosition = node.translation;
        o->transform().localRotation = node.rotation;
        o->transform().localScale = node.scale;
        if (node.mesh >= 0) {
            auto* renderer = o->AddComponent<MeshRenderer>();
            renderer->model = data_;
            renderer->mesh = node.mesh;
        }
        nodes_[std::size_t(index)] = o;
        // Paths start below this object, whose own name is left out: "Body" under the root "Lion"
        // becomes "Lion/Body".
        paths[std::size_t(index)] =
            node.parent >= 0 ? paths[std::size_t(node.parent)] + "/" + node.name : node.name;
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(*it);
    }

    auto clips = ClipsOfModel(m, paths, loop);
    if (clips.empty()) return;
    auto named = [&](const std::string& name) -> std::shared_ptr<const AnimationClip> {
        for (auto& c : clips)
            if (c->name == name) return c;
        return nullptr;
    };
    if (auto* animator = object().GetComponent<Animator>()) {
        // States without an animation of the same name keep the clip they had.
        for (const auto& state : animator->states)
            if (auto c = named(state)) animator->clips[state] = c;
        return;
    }
    auto wanted = !clip.empty() ? named(clip) : clips.front();
    auto* animation = object().GetComponent<Animation>();
    // An existing Animation's clipName goes first if the model has it. With clip empty and
    // animations "Idle" and "Run", clipName "Run" picks "Run", while "Fly" falls back to "Idle".
    if (animation && !animation->clipName.empty() && named(animation->clipName))
        wanted = named(animation->clipName);
    if (!wanted) {
        Log::Warningf("Model on {}: the model has no animation \"{}\"", object().Path(), clip);
        return;
    }
    // Only an Animation added here takes over this component's loop setting.
    if (!animation) {
        animation = object().AddComponent<Animation>();
        animation->loop = loop;
    }
    // Fills in clips the Animation already lists; the model's other animations are not added to
    // the list.
    for (auto& [name, length] : animation->clips)
        if (auto c = named(name)) {
            animation->curves[name] = c;
            length = c->length;
        }
    animation->clipName = wanted->name;
    animation->clipLength = wanted->length;
    animation->clip = wanted;
    if (animation->playAutomatically) animation->Play();
}

// Only nodes still directly below this object are destroyed here, so a root node that was moved to
// another parent stays.
void Model::OnDestroy() {
    // Removed on its own, the model takes its node objects along; with its object they go anyway.
    if (!object().destroyPending())
        for (auto& node : nodes_)
            if (SceneObject* o = node.get(); o && o->parent() == &object()) engine().Destroy(o);
    nodes_.clear();
    hold_.reset();
}

}  // namespace engine
