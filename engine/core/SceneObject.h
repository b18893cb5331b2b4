#pragma once
// A scene object: a named node of the scene tree with a transform, a tag, a layer, an active flag and
// ordered components. Parents own their children; a scene owns its root objects.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;

struct Transform {
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = QuatFromEuler(degrees); }
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void Rotate(const Vec3& degrees) { localRotation = localRotation * QuatFromEuler(degrees); }
    // Turns the object by `degrees` about the world `axis` through the world `point`: its position
    // swings round the point and its rotation turns with it.
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Turns the object so that its forward axis points at the world point `target`, `up` kept up.
    void LookAt(const Vec3& target, const Vec3& up = Vec3{0, 1, 0});
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    SceneObject& object() const { return *owner; }
    SceneObject* parent() const;

private:
    friend class SceneObject;
    SceneObject* owner = nullptr;
};

class SceneObject : public Tracked {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Engine& engine() const { return *engine_; }
    Scene* scene() const;
    SceneObject* parent() const { return parent_; }
    SceneObject* root();
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int SiblingIndex() const;
    // Moves this object under `parent` (nullptr: a root of the parent's scene, or of its own scene).
    void SetParent(SceneObject* parent, bool keepWorldPosition = false);
    // "A/B/C" below this object, inactive objects included.
    SceneObject* Find(std::string_view path) const;
    // "Root/A/B" from the root of the tree.
    std::string Path() const;
    bool IsChildOf(const SceneObject& ancestor) const;

    template <typename T>
    T* AddComponent();
    // Adds an already made component (used by the registry when loading files).
    Component* AddComponent(std::unique_ptr<Component> c, std::uint8_t callbacks);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Calls the named operation on every component of this object that has it (argument-less).
    int SendMessage(std::string_view op) const;

    bool destroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class SceneBuilder;
    void UpdateActiveInHierarchy(bool parentActive);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once placed in a loaded scene while active
    bool destroyPending_ = false;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // roots only; children ask their root
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

template <typename T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    AddComponent(std::move(owned), Component::CallbacksOf<T>());
    return raw;
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : children_)
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
