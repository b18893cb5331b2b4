#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/ui/UiSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

enum class Contact { Enter, Stay, Exit };

struct Pair {
    Ref<Collider> a, b;
    bool Same(const Collider* x, const Collider* y) const {
        return (a.get() == x && b.get() == y) || (a.get() == y && b.get() == x);
    }
};

// Every component of `self`'s object hears of `other`, enabled or not.
void Tell(Collider& self, Collider& other, Contact kind) {
    std::vector<Ref<Component>> listeners;
    for (auto& c : self.object().components()) listeners.emplace_back(c.get());
    Ref<Collider> otherRef(&other);
    for (auto& ref : listeners) {
        Component* c = ref.get();
        if (!c || !otherRef) continue;
        switch (kind) {
            case Contact::Enter:
                c->OnTriggerEnter(*otherRef);
                break;
            case Contact::Stay:
                c->OnTriggerStay(*otherRef);
                break;
            case Contact::Exit:
                c->OnTriggerExit(*otherRef);
                break;
        }
    }
}

struct World {
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Rigidbody>> bodies;
    Vec3 gravity{0, -9.81f, 0};
    std::vector<Pair> touching;  // pairs that touched at the last step

    void Step() {
        std::erase_if(colliders, [](const Ref<Collider>& r) { return !r; });
        auto current = colliders;
        // A bounding sphere per collider, taken once a step, rules out most pairs before the exact test;
        // only pairs with a trigger in them are looked at, in the order of the collider list.
        struct Bound {
            Vec3 centre;
            float radius;
        };
        std::vector<Bound> bounds(current.size());
        std::vector<std::size_t> triggers;
        for (std::size_t i = 0; i < current.size(); ++i) {
            Collider* c = current[i].get();
            if (!c) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                auto w = box->WorldBox();
                bounds[i] = {w.centre, glm::length(w.half)};
            } else if (auto* ball = dynamic_cast<SphereCollider*>(c)) {
                bounds[i] = {ball->WorldCentre(), ball->WorldRadius()};
            } else {
                bounds[i] = {Vec3{0, 0, 0}, std::numeric_limits<float>::infinity()};
            }
            if (c->isTrigger) triggers.push_back(i);
        }
        std::vector<std::pair<std::size_t, std::size_t>> candidates;
        for (std::size_t t : triggers)
            for (std::size_t j = 0; j < current.size(); ++j) {
                if (j == t) continue;
                Collider* other = current[j].get();
                if (!other || (other->isTrigger && j < t)) continue;  // a pair of triggers once
                Vec3 d = bounds[t].centre - bounds[j].centre;
                float reach = bounds[t].radius + bounds[j].radius;
                if (std::isfinite(reach) && glm::dot(d, d) > reach * reach) continue;
                candidates.push_back({std::min(t, j), std::max(t, j)});
            }
        std::sort(candidates.begin(), candidates.end());
        std::vector<Pair> now;
        for (auto [i, j] : candidates) {
            Collider* a = current[i].get();
            Collider* b = current[j].get();
            if (&a->object() == &b->object()) continue;
            if (CollidersOverlap(*a, *b)) now.push_back({a, b});
        }
        struct Event {
            Pair pair;
            Contact kind;
        };
        std::vector<Event> events;
        for (auto& p : now) {
            bool was = std::any_of(touching.begin(), touching.end(),
                                   [&](const Pair& q) { return q.Same(p.a.get(), p.b.get()); });
            events.push_back({p, was ? Contact::Stay : Contact::Enter});
        }
        // A pair that no longer touches, or one of whose colliders stopped taking part, ends its
        // contact; a pair with a destroyed collider has nobody left to tell on that side.
        for (auto& q : touching) {
            bool still = std::any_of(now.begin(), now.end(),
                                     [&](const Pair& p) { return p.Same(q.a.get(), q.b.get()); });
            if (!still && q.a && q.b) events.push_back({q, Contact::Exit});
        }
        touching = std::move(now);
        for (auto& e : events) {
            if (Collider* a = e.pair.a.get())
                if (Collider* b = e.pair.b.get()) Tell(*a, *b, e.kind);
            if (Collider* a = e.pair.a.get())
                if (Collider* b = e.pair.b.get()) Tell(*b, *a, e.kind);
        }
    }
};

// Fingers on colliders: a press goes to the object under it (seen through the main camera), the lift to
// the object that was pressed, and a click too when the finger lifts over that same object.
struct Pointers {
    std::map<int, Ref<SceneObject>> pressed;  // by finger id; -1 is the mouse

    static void Tell(SceneObject& o, const PointerEvent& e, int kind) {
        for (Component* c : o.GetComponents<Component>()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (kind == 0) c->OnPointerDown(e);
            else if (kind == 1) c->OnPointerUp(e);
            else c->OnPointerClick(e);
        }
    }

    static SceneObject* Under(Engine& engine, Vec2 point) {
        Camera* camera = Camera::Main(engine);
        RaycastHit hit;
        if (!camera || !Physics::RaycastFromScreen(*camera, point, hit)) return nullptr;
        return hit.object();
    }

    void Press(Engine& engine, int finger, Vec2 point) {
        // A finger that lands on a control belongs to the UI drawn over the scene, not to what is behind it.
        if (UiSystem* ui = UiSystem::Find(engine); ui && ui->HitTest(point)) return;
        SceneObject* o = Under(engine, point);
        pressed[finger].Reset(o);
        if (o) Tell(*o, {finger, point}, 0);
    }

    void Lift(Engine& engine, int finger, Vec2 point) {
        auto it = pressed.find(finger);
        if (it == pressed.end()) return;
        Ref<SceneObject> was = it->second;
        pressed.erase(it);
        SceneObject* o = was.get();
        if (!o) return;
        Tell(*o, {finger, point}, 1);
        if (Under(engine, point) == o && was) Tell(*o, {finger, point}, 2);
    }

    void Step(Engine& engine) {
        const Input& input = engine.input();
        for (const Touch& t : input.touches()) {
            if (t.phase == TouchPhase::Began) Press(engine, t.fingerId, t.position);
            else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) Lift(engine, t.fingerId, t.position);
        }
        if (input.touchCount() == 0) {
            if (input.GetMouseButtonDown()) Press(engine, -1, input.mousePosition());
            else if (input.GetMouseButtonUp()) Lift(engine, -1, input.mousePosition());
        }
    }
};

// The phase hook owns the world, so it goes away with the engine; this map only finds it.
std::shared_ptr<World> WorldOf(Engine& engine) {
    static std::map<Engine*, std::weak_ptr<World>> worlds;
    if (auto it = worlds.find(&engine); it != worlds.end())
        if (auto world = it->second.lock()) return world;
    std::erase_if(worlds, [](auto& entry) { return entry.second.expired(); });
    auto world = std::make_shared<World>();
    engine.AddPhaseHook(Phase::Fixed, [world](Engine&) { world->Step(); });
    auto pointers = std::make_shared<Pointers>();
    engine.AddPhaseHook(Phase::Input, [pointers](Engine& e) { pointers->Step(e); });
    worlds[&engine] = world;
    return world;
}

}  // namespace

namespace physics_world {
void Add(Engine& engine, Collider& c) {
    auto world = WorldOf(engine);
    for (auto& r : world->colliders)
        if (r.get() == &c) return;
    world->colliders.emplace_back(&c);
}
void Remove(Engine& engine, Collider& c) {
    std::erase_if(WorldOf(engine)->colliders, [&](const Ref<Collider>& r) { return !r || r.get() == &c; });
}
void AddBody(Engine& engine, Rigidbody& body) {
    auto world = WorldOf(engine);
    for (auto& r : world->bodies)
        if (r.get() == &body) return;
    world->bodies.emplace_back(&body);
}
void RemoveBody(Engine& engine, Rigidbody& body) {
    std::erase_if(WorldOf(engine)->bodies, [&](const Ref<Rigidbody>& r) { return !r || r.get() == &body; });
}
}  // namespace physics_world

int Physics::DefaultRaycastLayers() {
    return LayerMask::kEverything & ~LayerMask::Of(LayerMask::NameToLayer("Ignore Raycast"));
}

bool Physics::Raycast(Engine& engine, const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    bool found = false;
    hit = RaycastHit{};
    for (auto& ref : WorldOf(engine)->colliders) {
        Collider* c = ref.get();
        if (!c || !(LayerMask::Of(c->object().layer()) & layerMask)) continue;
        RaycastHit h;
        if (c->Raycast(ray, found ? hit.distance : maxDistance, h) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    }
    return found;
}

bool Physics::RaycastFromScreen(const Camera& camera, Vec2 screenPoint, RaycastHit& hit, float maxDistance,
                                int layerMask) {
    return Raycast(camera.engine(), camera.ScreenPointToRay(screenPoint), hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Engine& engine, const Vec3& position, float radius, int layerMask) {
    std::vector<Collider*> found;
    for (auto& ref : WorldOf(engine)->colliders) {
        Collider* c = ref.get();
        if (!c || !(LayerMask::Of(c->object().layer()) & layerMask)) continue;
        if (ColliderTouchesSphere(*c, position, radius)) found.push_back(c);
    }
    return found;
}

Vec3 Physics::Gravity(Engine& engine) {
    return WorldOf(engine)->gravity;
}

void Physics::SetGravity(Engine& engine, const Vec3& gravity) {
    WorldOf(engine)->gravity = gravity;
}

void Physics::SyncTriggers(Engine& engine) {
    WorldOf(engine)->Step();
}

void RegisterPhysicsComponents() {
    auto& r = Registry::Instance();
    r.Add<BoxCollider>("BoxCollider");
    r.Add<SphereCollider>("SphereCollider");
    r.Add<Rigidbody>("Rigidbody");
}

}  // namespace engine
