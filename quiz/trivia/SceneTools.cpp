/*
 * Null-tolerant helpers through which quiz code reaches scene objects: finding a child, toggling
 * it, starting a clip on it, or calling an operation by name on its components. Null results from
 * ChildAt can go straight into SetShown and PlayClip, which then do nothing.
 */
#include "quiz/trivia/SceneTools.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

namespace Zelvora {
namespace {

using engine::Json;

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
    // An Animation already holding this clip is preferred, the last one if several do; otherwise
    // the object's Animation is reused and its clip replaced.
    for (auto* a : target->GetComponents<engine::Animation>())
        if (a->clipName == clip.name) animation = a;
    if (!animation) animation = target->GetComponent<engine::Animation>();
    if (!animation) {
        animation = target->AddComponent<engine::Animation>();
        // Only the explicit Play below should start the clip, after its name, length and speed are
        // set.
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
        // An earlier operation in this loop may have removed the component; its reference then
        // reads null.
        if (!c) continue;
        const engine::TypeInfo* info = registry.FindFor(*c);
        // The lookup also depends on whether an argument is given, so an operation of the right
        // name but the wrong form is skipped and does not count as found.
        if (!info || !info->FindOp(op, arg != nullptr)) continue;
        any = true;
        registry.Call(*c, op, arg);
    }
    return any;
}

}  // namespace Zelvora
