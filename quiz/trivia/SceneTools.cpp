#include "quiz/trivia/SceneTools.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

namespace Zelvora {
namespace {

using engine::Json;

Json ObjectJson(const engine::SceneObject& o) {
    Json j = Json::object();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeSelf();
    const engine::Transform& t = o.transform();
    j["position"] = engine::Codec<engine::Vec3>::Write(t.localPosition);
    j["rotation"] = engine::Codec<engine::Quat>::Write(t.localRotation);
    j["scale"] = engine::Codec<engine::Vec3>::Write(t.localScale);
    Json components = Json::array();
    const engine::Registry& registry = engine::Registry::Instance();
    for (const auto& c : o.components()) {
        const engine::TypeInfo* info = registry.FindFor(*c);
        if (!info || !info->create) {
            engine::Log::Warningf("A copy of '{}' leaves out its component {}, which files cannot name",
                                  o.Path(), c->TypeName());
            continue;
        }
        Json cj = Json::object();
        cj["type"] = info->name;
        cj["enabled"] = c->enabled();
        const void* self = info->cast(c.get());
        for (const auto& f : info->fields) cj[f.name] = f.write(self);
        components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    Json children = Json::array();
    for (const auto& child : o.children())
        if (!child->destroyPending()) children.push_back(ObjectJson(*child));
    j["children"] = std::move(children);
    return j;
}

// References are written as paths from a root; those into the copied tree are turned into paths from
// the copy's own root, which the reader finds before anything outside.
void Remap(Json& j, const std::string& from, const std::string& to) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == from)
            j = to;
        else if (s.size() > from.size() && s.starts_with(from) && s[from.size()] == '/')
            j = to + s.substr(from.size());
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j) Remap(v, from, to);
    }
}

}  // namespace

engine::SceneObject* ChildAt(const engine::SceneObject* object, std::string_view path) {
    return object ? object->Find(path) : nullptr;
}

void SetShown(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

bool PlayClip(engine::SceneObject* target, const AnimClip& clip, float speed) {
    if (!target || !clip.set()) return false;
    engine::Animation* animation = nullptr;
    for (auto* a : target->GetComponents<engine::Animation>())
        if (a->clipName == clip.name) animation = a;
    if (!animation) animation = target->GetComponent<engine::Animation>();
    if (!animation) {
        animation = target->AddComponent<engine::Animation>();
        animation->playAutomatically = false;
    }
    animation->clipName = clip.name;
    animation->clipLength = clip.length;
    animation->speed = speed;
    animation->Play();
    return true;
}

bool SendToObject(engine::SceneObject& object, std::string_view op, const Json* arg) {
    const engine::Registry& registry = engine::Registry::Instance();
    bool any = false;
    // Copied first: an operation may add or remove components of the object.
    std::vector<engine::Ref<engine::Component>> targets;
    for (const auto& c : object.components()) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        engine::Component* c = ref.get();
        if (!c) continue;
        const engine::TypeInfo* info = registry.FindFor(*c);
        if (!info || !info->FindOp(op, arg != nullptr)) continue;
        any = true;
        registry.Call(*c, op, arg);
    }
    return any;
}

engine::SceneObject* CloneObject(engine::SceneObject& source, engine::SceneObject* parent) {
    Json root = ObjectJson(source);
    Remap(root, source.Path(), source.name());
    engine::SceneDocument doc;
    doc.name = source.name();
    doc.file = "copy of " + source.Path();
    doc.json = Json::object();
    doc.json["objects"] = Json::array({std::move(root)});
    return engine::Instantiate(source.engine(), doc, parent);
}

}  // namespace Zelvora
