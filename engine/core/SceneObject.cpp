/*
 * Keeps the scene tree: world poses derived from local ones, plus moving, activating and finding
 * nodes. No world pose is cached, so each query climbs the parents and a moved parent shows at
 * once in its descendants. SetActive and SetParent lead to UpdateActiveInHierarchy, which walks
 * down the tree and runs Awake and the engine's live notifications where the effective state
 * changes. The list that holds an object owns it, so a move first transfers the owning pointer,
 * then sets the links and only then updates the state.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace engine {

// ---- Transform ----

SceneObject* Transform::parent() const { return owner ? owner->parent() : nullptr; }

// The local offset is scaled, then turned, then shifted by the parent's pose. Under an unrotated
// parent at (10,0,0) with scale 2, a local position of (1,0,0) gives (12,0,0).
Vec3 Transform::position() const {
    const SceneObject* p = parent();
    if (!p) return localPosition;
    const Transform& pt = p->transform();
    return pt.position() + engine::Rotate(pt.rotation(), pt.lossyScale() * localPosition);
}

Quat Transform::rotation() const {
    const SceneObject* p = parent();
    return p ? p->transform().rotation() * localRotation : localRotation;
}

// Multiplies axis by axis and ignores rotation, so the skew of a turned child under an unevenly
// scaled parent is not represented.
Vec3 Transform::lossyScale() const {
    const SceneObject* p = parent();
    return p ? p->transform().lossyScale() * localScale : localScale;
}

void Transform::SetPosition(const Vec3& world) {
    const SceneObject* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    const Transform& pt = p->transform();
    Vec3 s = pt.lossyScale();
    Vec3 local = engine::Rotate(glm::inverse(pt.rotation()), world - pt.position());
    // Last step of undoing the parent's pose in reverse order: shift, turn, scale. An axis the
    // parent has flattened to 0 cannot be inverted, so it gets 0 instead of a division by zero.
    localPosition = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::SetRotation(const Quat& world) {
    const SceneObject* p = parent();
    localRotation = p ? glm::inverse(p->transform().rotation()) * world : world;
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    // A zero axis has no direction, and normalizing it would give NaN.
    if (glm::length(axis) == 0) return;
    const Quat turn = AngleAxis(degrees, glm::normalize(axis));
    SetPosition(point + engine::Rotate(turn, position() - point));
    SetRotation(glm::normalize(turn * rotation()));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 direction = target - position();
    if (glm::length(direction) == 0) return;  // standing on the target: no way to face it
    SetRotation(LookRotation(direction, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return position() + engine::Rotate(rotation(), lossyScale() * local);
}

Vec3 Transform::forward() const { return engine::Rotate(rotation(), {0, 0, 1}); }
Vec3 Transform::up() const { return engine::Rotate(rotation(), {0, 1, 0}); }
Vec3 Transform::right() const { return engine::Rotate(rotation(), {1, 0, 0}); }

// ---- SceneObject ----

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    transform_.owner = this;
}

SceneObject::~SceneObject() = default;

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

int SceneObject::SiblingIndex() const {
    // With neither parent nor scene the list falls back to the object's own children, which cannot
    // hold it, so the result is -1.
    const auto& list = parent_ ? parent_->children_ : (scene() ? scene()->roots_ : children_);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root outside a scene stays inactive whatever its own flag says.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene() != nullptr;
    UpdateActiveInHierarchy(parentActive);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyPending_;
    // Ends the walk where nothing changes, so an inactive child's subtree is left alone when its
    // parent is switched on.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        // Awake and OnEnable per component, then the children.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            // Indexed loop with the size read again each pass, because Awake may add components
            // and reallocate the vector; the component itself stays put on the heap.
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Awake may have switched the object off, disabled or destroyed the component, or
            // already made it live, so all of that is tested here.
            if (activeInHierarchy_ && c->enabled_ && !c->live_ && !c->destroyed_) engine_->OnComponentLive(*c, true);
        }
        // Passes the current flag, not true, since a callback above may have deactivated this
        // object meanwhile.
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->live_) engine_->OnComponentLive(*c, false);
            // Also reached for components that were not live, so a disabled one keeps no routines
            // either.
            engine_->StopAllRoutines(*c);
        }
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == parent_ && (parent || scene_)) return;
    // Climbs from the new parent, before anything is detached; meeting this object would mean a
    // cycle of nodes owning each other.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: an object cannot become a child of its own subtree: " + Path());
            return;
        }
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();

    // Take ownership out of the current holder.
    std::unique_ptr<SceneObject> self;
    // Read while still attached, because a child finds its scene only through its root.
    Scene* oldScene = scene();
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) take(parent_->children_);
    else if (scene_) take(scene_->roots_);
    if (!self) {
        Log::Error("SetParent: object is not in a scene: " + name_);
        return;
    }
    if (parent) {
        parent_ = parent;
        scene_ = nullptr;
        parent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = oldScene;
        if (!scene_) scene_ = engine_->scenes().activeScene();
        scene_->roots_.push_back(std::move(self));
    }
    // Restores position and rotation but not world scale. Without the flag the local values stay,
    // so the world pose follows the new parent.
    if (keepWorldPosition) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    // Can run Awake and live callbacks, so it comes last, when links and pose are final.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    // An empty path returns this object. Each part takes the first matching child without
    // backtracking: with two children named A where only the second has B, "A/B" finds nothing.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : node->children_)
            if (c->name_ == part && !c->destroyPending_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

// True for the object itself as well.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, std::uint8_t callbacks) {
    Component* raw = c.get();
    // Owner and callbacks are set before Awake can use them. On an inactive object Awake is left
    // to UpdateActiveInHierarchy at the first activation.
    raw->object_ = this;
    raw->callbacks_ = callbacks;
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && activeInHierarchy_ && !raw->live_ && !raw->destroyed_) engine_->OnComponentLive(*raw, true);
    }
    return raw;
}

int SceneObject::SendMessage(std::string_view op) const {
    int called = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        // Counts only calls that return true. Components added by the operation are reached in the
        // same pass.
        if (Registry::Instance().Call(*c, op, nullptr, /*quiet=*/true)) ++called;
    }
    return called;
}

}  // namespace engine
