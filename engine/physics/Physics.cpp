#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/ui/UiSystem.h"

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

struct Aabb {
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    void Grow(const Aabb& o) {
        lo = glm::min(lo, o.lo);
        hi = glm::max(hi, o.hi);
    }
    bool Touches(const Aabb& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
               o.lo.z <= hi.z;
    }
    // Where the ray enters the box, when it does before `maxDistance`.
    bool Hit(const Vec3& origin, const Vec3& inverse, float maxDistance) const {
        float t0 = 0, t1 = maxDistance;
        for (int i = 0; i < 3; ++i) {
            float a = (lo[i] - origin[i]) * inverse[i], b = (hi[i] - origin[i]) * inverse[i];
            if (a > b) std::swap(a, b);
            if (!(a <= t1) && std::isfinite(a)) return false;  // NaN (a ray in the slab's plane) passes
            if (a > t0) t0 = a;
            if (b < t1) t1 = b;
            if (t0 > t1) return false;
        }
        return true;
    }
};

// What a collider's world bounds were made from: its shape and the local transforms of its object and
// the object's parents. While these stay as they were, the cached bounds hold. A ray cast checks every
// collider's snapshot, so the fields it reads sit together at the front.
struct Snapshot {
    static constexpr int kLevels = 4;
    // An object's local position, rotation and scale, compared as the words they are stored in (a float
    // that changes in any bit counts as a change).
    struct Local {
        unsigned char bytes[sizeof(Vec3) * 2 + sizeof(Quat)] = {};
        static void Load(const Transform& t, unsigned char* out) {
            std::memcpy(out, &t.localPosition, sizeof(Vec3));
            std::memcpy(out + sizeof(Vec3), &t.localRotation, sizeof(Quat));
            std::memcpy(out + sizeof(Vec3) + sizeof(Quat), &t.localScale, sizeof(Vec3));
        }
        // Takes the transform's values; true when they differ from the ones held. The fields are compared
        // where they are stored (a copy to compare would stall on its own stores).
        bool Update(const Transform& t) {
            if (std::memcmp(bytes, &t.localPosition, sizeof(Vec3)) == 0 &&
                std::memcmp(bytes + sizeof(Vec3), &t.localRotation, sizeof(Quat)) == 0 &&
                std::memcmp(bytes + sizeof(Vec3) + sizeof(Quat), &t.localScale, sizeof(Vec3)) == 0)
                return false;
            Load(t, bytes);
            return true;
        }
    };
    const SceneObject* objects[kLevels] = {};
    int depth = -1;  // -1: never taken, or deeper than kLevels (always refreshed)
    float radius = 0;
    Vec3 centre{0, 0, 0}, size{0, 0, 0};
    Local locals[kLevels];

    // Takes a new snapshot; true when it differs from the one before.
    bool Take(const SceneObject* owner, const Collider& c, const BoxCollider* box,
              const SphereCollider* ball) {
        const Vec3 ce = c.center, sz = box ? box->size : Vec3{0, 0, 0};
        const float r = ball ? ball->radius : 0;
        bool changed = depth < 0 || ce != centre || sz != size || r != radius;
        centre = ce;
        size = sz;
        radius = r;
        int n = 0;
        for (const SceneObject* o = owner; o; o = o->parent(), ++n) {
            if (n == kLevels) {
                depth = -1;
                return true;
            }
            if (locals[n].Update(o->transform()) | (objects[n] != o)) {
                objects[n] = o;
                changed = true;
            }
        }
        if (n != depth) changed = true;
        depth = n;
        return changed;
    }
};

Aabb WorldBounds(const BoxCollider* box, const SphereCollider* ball) {
    if (box) {
        auto w = box->WorldBox();
        Vec3 reach =
            glm::abs(w.axes[0]) * w.half.x + glm::abs(w.axes[1]) * w.half.y + glm::abs(w.axes[2]) * w.half.z;
        return {w.centre - reach, w.centre + reach};
    }
    if (ball) {
        Vec3 centre = ball->WorldCentre();
        float r = ball->WorldRadius();
        return {centre - Vec3{r, r, r}, centre + Vec3{r, r, r}};
    }
    const float inf = std::numeric_limits<float>::infinity();
    return {Vec3{-inf, -inf, -inf}, Vec3{inf, inf, inf}};
}

struct Entry {
    const SceneObject* owner = nullptr;  // a component never changes its object
    Collider* collider = nullptr;
    const BoxCollider* shapeBox = nullptr;  // the collider as its shape, found once
    const SphereCollider* ball = nullptr;
    Snapshot snapshot;
    Aabb box;
    Ref<Collider> ref;
};

// A bounding volume tree over the entries' cached bounds: built when colliders join or leave, refitted
// when some of them moved. Nodes are stored parents first, so a refit walks them backwards.
struct Tree {
    struct Node {
        Aabb box;
        int first = 0, count = 0;  // a leaf: entries order[first, first + count)
        int left = -1, right = -1;
    };
    std::vector<Node> nodes;
    std::vector<int> order;

    void Build(const std::vector<Entry>& entries) {
        nodes.clear();
        order.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) order[i] = int(i);
        if (entries.empty()) return;
        nodes.reserve(entries.size() * 2 / 3 + 2);
        Split(entries, 0, int(entries.size()));
        Refit(entries);
    }

    int Split(const std::vector<Entry>& entries, int first, int count) {
        int index = int(nodes.size());
        nodes.push_back({});
        if (count <= 4) {
            nodes[index].first = first;
            nodes[index].count = count;
            return index;
        }
        Vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
        for (int i = first; i < first + count; ++i) {
            const Aabb& b = entries[order[i]].box;
            Vec3 mid = Centre(b);
            lo = glm::min(lo, mid);
            hi = glm::max(hi, mid);
        }
        Vec3 extent = hi - lo;
        int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        int half = count / 2;
        std::nth_element(
            order.begin() + first, order.begin() + first + half, order.begin() + first + count,
            [&](int a, int b) { return Centre(entries[a].box)[axis] < Centre(entries[b].box)[axis]; });
        int left = Split(entries, first, half);
        int right = Split(entries, first + half, count - half);
        nodes[index].left = left;
        nodes[index].right = right;
        return index;
    }

    static Vec3 Centre(const Aabb& b) {
        // Unbounded shapes sit at the origin for sorting.
        Vec3 c = (b.lo + b.hi) * 0.5f;
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(c[i])) c[i] = 0;
        return c;
    }

    void Refit(const std::vector<Entry>& entries) {
        for (int i = int(nodes.size()) - 1; i >= 0; --i) {
            Node& n = nodes[i];
            if (n.left < 0) {
                n.box = entries[order[n.first]].box;
                for (int k = 1; k < n.count; ++k) n.box.Grow(entries[order[n.first + k]].box);
            } else {
                n.box = nodes[n.left].box;
                n.box.Grow(nodes[n.right].box);
            }
        }
    }

    // Calls visit(entry index) for every entry whose bounds touch `box`.
    template <typename Visit>
    void Query(const Aabb& box, Visit&& visit) const {
        if (nodes.empty()) return;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top) {
            const Node& n = nodes[stack[--top]];
            if (!n.box.Touches(box)) continue;
            if (n.left < 0) {
                for (int k = 0; k < n.count; ++k) visit(order[n.first + k]);
            } else if (top < 62) {
                stack[top++] = n.left;
                stack[top++] = n.right;
            }
        }
    }
};

struct World {
    std::vector<Entry> entries;  // the colliders taking part, in the order they joined
    bool membersChanged = true;
    Tree tree;
    std::vector<Ref<Rigidbody>> bodies;
    Vec3 gravity{0, -9.81f, 0};
    std::vector<Pair> touching;  // pairs that touched at the last step

    // Brings the cached bounds and the tree up to date with the colliders' transforms.
    // Colliders leave the world when they are disabled, which destruction always does first; `checkLife`
    // makes sure of it once a step.
    void Sync(bool checkLife = false) {
        if (checkLife && std::erase_if(entries, [](const Entry& e) { return !e.ref; })) membersChanged = true;
        bool moved = false;
        for (Entry& e : entries)
            if (e.snapshot.Take(e.owner, *e.collider, e.shapeBox, e.ball)) {
                e.box = WorldBounds(e.shapeBox, e.ball);
                moved = true;
            }
        if (membersChanged) {
            tree.Build(entries);
            membersChanged = false;
        } else if (moved) {
            tree.Refit(entries);
        }
    }

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
        Sync();
        hit = RaycastHit{};
        if (tree.nodes.empty()) return false;
        const Vec3 inverse = 1.0f / ray.direction;
        bool found = false;
        float best = maxDistance;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top) {
            const Tree::Node& n = tree.nodes[stack[--top]];
            if (!n.box.Hit(ray.origin, inverse, best)) continue;
            if (n.left >= 0) {
                if (top < 62) {
                    stack[top++] = n.left;
                    stack[top++] = n.right;
                }
                continue;
            }
            for (int k = 0; k < n.count; ++k) {
                const Entry& e = entries[tree.order[n.first + k]];
                if (!e.box.Hit(ray.origin, inverse, best)) continue;
                Collider* c = e.collider;
                if (!(LayerMask::Of(c->object().layer()) & layerMask)) continue;
                RaycastHit h;
                // Equal distances go to the collider that joined first, as a scan in order would.
                if (c->Raycast(ray, best, h) &&
                    (!found || h.distance < hit.distance ||
                     (h.distance == hit.distance && Index(c) < Index(hit.collider)))) {
                    hit = h;
                    best = h.distance;
                    found = true;
                }
            }
        }
        return found;
    }

    int Index(const Collider* c) const {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].collider == c) return int(i);
        return -1;
    }

    std::vector<std::pair<int, int>> candidates;
    std::vector<Pair> now;

    void Step() {
        Sync(true);
        // Only pairs with a trigger in them are looked at, in the order of the collider list.
        candidates.clear();
        for (int t = 0; t < int(entries.size()); ++t) {
            if (!entries[t].collider->isTrigger) continue;
            tree.Query(entries[t].box, [&](int j) {
                if (j == t) return;
                if (entries[j].collider->isTrigger && j < t) return;  // a pair of triggers once
                candidates.push_back({std::min(t, j), std::max(t, j)});
            });
        }
        std::sort(candidates.begin(), candidates.end());
        now.clear();
        for (auto [i, j] : candidates) {
            Collider* a = entries[i].collider;
            Collider* b = entries[j].collider;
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
        touching.swap(now);
        for (auto& e : events) {
            if (Collider* a = e.pair.a.get())
                if (Collider* b = e.pair.b.get()) Tell(*a, *b, e.kind);
            if (Collider* a = e.pair.a.get())
                if (Collider* b = e.pair.b.get()) Tell(*b, *a, e.kind);
        }
    }

    std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius, int layerMask) {
        Sync();
        std::vector<int> found;
        Aabb box{centre - Vec3{radius, radius, radius}, centre + Vec3{radius, radius, radius}};
        tree.Query(box, [&](int j) {
            Collider* c = entries[j].collider;
            if ((LayerMask::Of(c->object().layer()) & layerMask) && ColliderTouchesSphere(*c, centre, radius))
                found.push_back(j);
        });
        std::sort(found.begin(), found.end());
        std::vector<Collider*> out;
        for (int j : found) out.push_back(entries[j].collider);
        return out;
    }

    void MoveBodies(float dt);
    void FixedStep(Engine& engine) {
        MoveBodies(engine.time().fixedDeltaTime);
        Step();
    }
};

// The body's solid shape as the solver sees it: the sphere inside its collider.
bool SolidSphere(const Collider& c, Vec3& centre, float& radius) {
    if (c.isTrigger || !c.enabled()) return false;
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        auto w = box->WorldBox();
        centre = w.centre;
        radius = std::min({w.half.x, w.half.y, w.half.z});
        return true;
    }
    if (auto* ball = dynamic_cast<const SphereCollider*>(&c)) {
        centre = ball->WorldCentre();
        radius = ball->WorldRadius();
        return true;
    }
    return false;
}

Rigidbody* MovingBody(SceneObject& o) {
    Rigidbody* r = o.GetComponent<Rigidbody>();
    return r && r->IsActiveAndEnabled() && !r->isKinematic ? r : nullptr;
}

constexpr float kFriction = 0.6f;

void World::MoveBodies(float dt) {
    std::erase_if(bodies, [](const Ref<Rigidbody>& r) { return !r; });
    if (bodies.empty() || dt <= 0) return;
    std::vector<Ref<Rigidbody>> moving;
    for (auto& ref : bodies) {
        Rigidbody* r = ref.get();
        if (!r || !r->IsActiveAndEnabled()) continue;
        if (r->isKinematic) {
            r->pendingAcceleration = Vec3{0, 0, 0};
            continue;
        }
        r->mass = std::max(r->mass, 1e-7f);
        r->velocity += (r->pendingAcceleration + (r->useGravity ? gravity : Vec3{0, 0, 0})) * dt;
        r->pendingAcceleration = Vec3{0, 0, 0};
        r->velocity *= 1.0f / (1.0f + std::max(0.0f, r->drag) * dt);
        r->angularVelocity *= 1.0f / (1.0f + std::max(0.0f, r->angularDrag) * dt);
        Transform& t = r->transform();
        t.SetPosition(t.position() + r->velocity * dt);
        float spin = glm::length(r->angularVelocity);
        if (spin > 1e-6f)
            t.SetRotation(
                glm::normalize(glm::angleAxis(spin * dt, r->angularVelocity / spin) * t.rotation()));
        moving.push_back(ref);
    }
    if (moving.empty()) return;
    // Contacts: each moving body is pushed out of the solid colliders it sinks into, losing the speed
    // that carried it in and some of its sliding to friction; two moving bodies share the push by mass.
    // A few passes settle a stack, where one push leads to the next.
    std::vector<int> near;
    for (int pass = 0; pass < 4; ++pass) {
        Sync();
        for (std::size_t bi = 0; bi < moving.size(); ++bi) {
            Rigidbody* body = moving[bi].get();
            if (!body) continue;
            SceneObject& self = body->object();
            for (Collider* mine : self.GetComponents<Collider>()) {
                Vec3 centre;
                float radius;
                if (!SolidSphere(*mine, centre, radius)) continue;
                near.clear();
                tree.Query(Aabb{centre - Vec3{radius}, centre + Vec3{radius}},
                           [&](int j) { near.push_back(j); });
                std::sort(near.begin(), near.end());
                for (int j : near) {
                    Collider* other = entries[j].collider;
                    if (other->isTrigger || &other->object() == &self) continue;
                    Rigidbody* second = MovingBody(other->object());
                    if (second) {
                        // Each pair once: from the body that joined first.
                        auto it = std::find_if(moving.begin(), moving.end(),
                                               [&](auto& m) { return m.get() == second; });
                        if (it != moving.end() && std::size_t(it - moving.begin()) < bi) continue;
                        Vec3 c2;
                        float r2;
                        if (!SolidSphere(*other, c2, r2)) continue;
                        Vec3 gap = centre - c2;
                        float d = glm::length(gap);
                        float depth = radius + r2 - d;
                        if (depth <= 0) continue;
                        Vec3 n = d > 1e-6f ? gap / d : Vec3{0, 1, 0};
                        float wa = 1 / body->mass, wb = 1 / second->mass, w = wa + wb;
                        body->transform().SetPosition(body->transform().position() + n * (depth * wa / w));
                        second->transform().SetPosition(second->transform().position() -
                                                        n * (depth * wb / w));
                        centre += n * (depth * wa / w);
                        float closing = glm::dot(body->velocity - second->velocity, n);
                        if (closing < 0) {
                            float impulse = -closing / w;
                            body->velocity += n * (impulse * wa);
                            second->velocity -= n * (impulse * wb);
                        }
                        continue;
                    }
                    Vec3 nearest = other->ClosestPoint(centre);
                    Vec3 gap = centre - nearest;
                    float d = glm::length(gap);
                    Vec3 n;
                    float depth;
                    if (d > 1e-6f) {
                        if (d >= radius) continue;
                        n = gap / d;
                        depth = radius - d;
                    } else {
                        // The centre is inside the other shape: out the way it came, or up.
                        float speed = glm::length(body->velocity);
                        n = speed > 1e-6f ? -body->velocity / speed : Vec3{0, 1, 0};
                        depth = radius;
                    }
                    body->transform().SetPosition(body->transform().position() + n * depth);
                    centre += n * depth;
                    float into = glm::dot(body->velocity, n);
                    if (into < 0) {
                        body->velocity -= n * into;
                        Vec3 slide = body->velocity - n * glm::dot(body->velocity, n);
                        float speed = glm::length(slide);
                        float brake = kFriction * -into;
                        body->velocity -= speed > brake ? slide * (brake / speed) : slide;
                    }
                }
            }
        }
    }
}

// Fingers on colliders: a press goes to the object under it (seen through the main camera), the lift to
// the object that was pressed, and a click too when the finger lifts over that same object.
struct Pointers {
    std::map<int, Ref<SceneObject>> pressed;  // by finger id; -1 is the mouse

    static void Tell(SceneObject& o, const PointerEvent& e, int kind) {
        for (Component* c : o.GetComponents<Component>()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (kind == 0)
                c->OnPointerDown(e);
            else if (kind == 1)
                c->OnPointerUp(e);
            else
                c->OnPointerClick(e);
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
            if (t.phase == TouchPhase::Began)
                Press(engine, t.fingerId, t.position);
            else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                Lift(engine, t.fingerId, t.position);
        }
        if (input.touchCount() == 0) {
            if (input.GetMouseButtonDown())
                Press(engine, -1, input.mousePosition());
            else if (input.GetMouseButtonUp())
                Lift(engine, -1, input.mousePosition());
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
    engine.AddPhaseHook(Phase::Fixed, [world](Engine& e) { world->FixedStep(e); });
    auto pointers = std::make_shared<Pointers>();
    engine.AddPhaseHook(Phase::Input, [pointers](Engine& e) { pointers->Step(e); });
    worlds[&engine] = world;
    return world;
}

}  // namespace

namespace physics_world {
void Add(Engine& engine, Collider& c) {
    auto world = WorldOf(engine);
    for (auto& e : world->entries)
        if (e.ref.get() == &c) return;
    Entry e;
    e.ref.Reset(&c);
    e.collider = &c;
    e.owner = &c.object();
    e.shapeBox = dynamic_cast<const BoxCollider*>(&c);
    e.ball = dynamic_cast<const SphereCollider*>(&c);
    world->entries.push_back(std::move(e));
    world->membersChanged = true;
}
void Remove(Engine& engine, Collider& c) {
    auto world = WorldOf(engine);
    if (std::erase_if(world->entries, [&](const Entry& e) { return !e.ref || e.collider == &c; }))
        world->membersChanged = true;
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
    return WorldOf(engine)->Raycast(ray, hit, maxDistance, layerMask);
}

bool Physics::RaycastFromScreen(const Camera& camera, Vec2 screenPoint, RaycastHit& hit, float maxDistance,
                                int layerMask) {
    return Raycast(camera.engine(), camera.ScreenPointToRay(screenPoint), hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Engine& engine, const Vec3& position, float radius,
                                              int layerMask) {
    return WorldOf(engine)->OverlapSphere(position, radius, layerMask);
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
