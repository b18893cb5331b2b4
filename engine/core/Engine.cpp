/*
 * Runs the frame loop and owns the objects, the lists of live components and the running routines.
 * Frame advances the clock, then calls starts, fixed steps, input, updates, routines, late updates
 * and rendering hooks in a fixed order, and destroys queued objects last. Callbacks may add or
 * remove components, hooks and routines while a list is being walked: additions go to the back,
 * removals leave a null or empty entry, and Compact closes the gaps at the end of the frame.
 * OnComponentLive is the one place where components enter and leave the update lists, and
 * FinishRecord is the usual way a routine ends.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/net/Net.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/PrefStore.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : scenes_(std::make_unique<SceneManager>(*this)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    // Remembers the engine that was current, so that one created inside another's lifetime can
    // hand the role back when it is destroyed.
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Tear everything down with the usual callbacks so class-wide instances are cleared.
    if (scenes_->active_) {
        // DestroyImmediate takes the object out of this same list, which is what ends the loop.
        // Reading the list afresh each time also catches roots created by an OnDestroy.
        auto& roots = scenes_->active_->roots_;
        while (!roots.empty()) DestroyImmediate(roots.back().get());
    }
    auto& kept = persistent_->roots_;
    while (!kept.empty()) DestroyImmediate(kept.back().get());
    for (auto*& r : routines_)
        if (r) {
            r->outer.destroy();
            delete r;
            r = nullptr;
        }
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

Net& Engine::net() {
    // Created on first use; until then Frame has nothing to poll.
    if (!net_) net_ = std::make_unique<Net>();
    return *net_;
}

PrefStore& Engine::prefs() {
    // A store that was handed in wins. Otherwise an in-memory one is opened once and kept, so
    // later calls see the same values.
    if (prefs_) return *prefs_;
    if (!ownPrefs_) ownPrefs_ = PrefStore::OpenInMemory();
    return *ownPrefs_;
}

// ---- clock ----

void Engine::Frame(float dt) {
    if (dt < 0) dt = 0;
    Time& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    // The cap comes before the scale. With a maximum of 0.1 and a scale of 2, a frame of 0.5
    // seconds advances game time by 0.2, while the unscaled clocks take the full 0.5.
    t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;

    scenes_->ProcessPending();
    RunStarts();

    // Runs as many fixed steps as game time has room for and carries the rest over. With steps of
    // 0.02, fixedTime_ at 1.00 and time at 1.05, two steps run and 0.01 is left. The tiny
    // tolerance stops rounding from delaying a due step, and a step length of zero would loop
    // forever without the last test.
    while (fixedTime_ + t.fixedDeltaTime <= t.time + 1e-9 && t.fixedDeltaTime > 0) {
        fixedTime_ += t.fixedDeltaTime;
        // The count is taken before the calls, so a component that joins during a step is first
        // called in the next one. Entries of components that left are null.
        std::size_t n = fixedUpdaters_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = fixedUpdaters_[i]) c->FixedUpdate();
        RunPhaseHooks(Phase::Fixed);
    }

    input_.BeginFrame();
    if (net_) net_->Poll();
    RunPhaseHooks(Phase::Input);
    // Fixed steps, network replies and input hooks may have enabled components; this gives them
    // Start before the Update loop below.
    RunStarts();

    {
        std::size_t n = updaters_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = updaters_[i]) c->Update();
    }
    // Routines continue after the Update calls and before LateUpdate, so LateUpdate sees what both
    // have changed.
    RunRoutines(false);
    RunPhaseHooks(Phase::Animate);
    {
        std::size_t n = lateUpdaters_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = lateUpdaters_[i]) c->LateUpdate();
    }
    RunPhaseHooks(Phase::Render);

    inEndOfFrame_ = true;
    RunRoutines(true);
    inEndOfFrame_ = false;

    // Destruction waits until the walks above are over, and Compact follows it because destroying
    // leaves more gaps in the lists.
    DestroyPending();
    Compact();
}

void Engine::RunFor(double seconds, float dt) {
    // The small margin keeps accumulated rounding from adding one more frame. dt must be above
    // zero, or only a quit request ends the loop.
    double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end && !quitRequested_) Frame(dt);
}

bool Engine::RunUntil(const std::function<bool()>& done, double seconds, float dt) {
    double end = time_.unscaledTime + seconds;
    // Tested before the first frame, so a condition that already holds costs no frame, and once
    // more after the last frame before time runs out counts as failure.
    while (!done()) {
        if (time_.unscaledTime >= end || quitRequested_) return false;
        Frame(dt);
    }
    return true;
}

void Engine::RunStarts() {
    // The size is read again on each turn, since a Start that enables other components appends
    // them here and they are started in the same pass.
    for (std::size_t i = 0; i < starters_.size(); ++i) {
        Component* c = starters_[i];
        if (!c) continue;
        // The slot is given up before the call, so a Start that disables its own component finds
        // no entry left to clear.
        starters_[i] = nullptr;
        c->startSlot_ = -1;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    starters_.clear();
}

int Engine::AddPhaseHook(Phase phase, std::function<void(Engine&)> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemovePhaseHook(int id) {
    // Only empties the function. Erasing the entry here would shift the others under a running
    // RunPhaseHooks; Compact removes it later.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::RunPhaseHooks(Phase phase) {
    // A hook added by another hook of the same phase still runs in this pass, because the size is
    // read each time.
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn;  // a hook may add hooks
            fn(*this);
        }
}

void Engine::SetPaused(bool paused) {
    // Collects the components first, as a callback may change the tree. The references are checked
    // again before each call, since an earlier callback may have destroyed the component.
    std::vector<Ref<Component>> live;
    ForEachObject(
        [&](SceneObject& o) {
            for (auto& c : o.components())
                if (c->live_) live.emplace_back(c.get());
        },
        false);
    for (auto& c : live)
        if (c) c->OnApplicationPause(paused);
}

// ---- objects ----

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        // The parent's list owns the child. Only roots get scene_ here; a child belongs to a scene
        // through its chain of parents.
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
    } else {
        // Without a loaded scene, roots still need an owner, so an empty one is made for them.
        if (!scenes_->active_) scenes_->active_ = std::make_unique<Scene>("Untitled", -1);
        raw->scene_ = scenes_->active_.get();
        raw->activeInHierarchy_ = true;
        scenes_->active_->roots_.push_back(std::move(obj));
    }
    return raw;
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    // Marks the object so that a second call does nothing and the lookups skip it from now on. It
    // stays in its tree until the end of the frame.
    object->destroyPending_ = true;
    pendingObjectDestroys_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    pendingComponentDestroys_.emplace_back(component);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // A child cannot outlive its parent, so the whole tree moves.
    SceneObject* root = object->root();
    if (root != object) Log::Warning("DontDestroyOnLoad works on root objects; keeping the root of " + object->name());
    if (root->scene_ == persistent_.get()) return;
    auto& roots = root->scene_ ? root->scene_->roots_ : persistent_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    // Ownership is taken out first; erasing the entry while it still held the object would delete
    // it.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots.erase(it);
    root->scene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(owned));
}

void Engine::DestroyPending() {
    // Destruction can queue more destruction (OnDestroy of one destroys another): drain until empty.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        // The list is moved aside because OnDisable and OnDestroy may queue more; those land in
        // the emptied member and are handled in the next round.
        auto comps = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            SceneObject& o = c->object();
            if (c->live_) OnComponentLive(*c, false);
            StopAllRoutines(*c);
            // A component that was never awake gets no OnDestroy. The order here is OnDisable,
            // routines, OnDestroy, then the erase below, which frees the component.
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            auto& list = o.components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objs = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (auto& ref : objs)
            if (SceneObject* o = ref.get()) DestroyImmediate(o);
    }
}

// Goes through the whole tree before Teardown starts, so no OnDestroy in the tree runs while a
// later component still awaits its OnDisable.
void Engine::CallDisable(SceneObject& o) {
    for (auto& c : o.components_) {
        if (c->live_) OnComponentLive(*c, false);
        StopAllRoutines(*c);
    }
    for (auto& child : o.children_) CallDisable(*child);
}

void Engine::Teardown(SceneObject& o) {
    // Children first, so a parent's OnDestroy runs after those of its children.
    for (auto& child : o.children_) Teardown(*child);
    for (auto& c : o.components_) {
        if (c->destroyed_) continue;
        StopAllRoutines(*c);
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
    }
    o.activeInHierarchy_ = false;
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object) return;
    object->destroyPending_ = true;
    CallDisable(*object);
    Teardown(*object);
    // OnDestroy may have started routines on the dying components; stop them again.
    std::function<void(SceneObject&)> stop = [&](SceneObject& o) {
        for (auto& c : o.components_) StopAllRoutines(*c);
        for (auto& ch : o.children_) stop(*ch);
    };
    stop(*object);
    // A child is in its parent's list and a root in its scene's. An object with neither gets its
    // own child list, where the search finds nothing, so it is not freed here.
    auto& list = object->parent_ ? object->parent_->children_ : object->scene_ ? object->scene_->roots_ : object->children_;
    // From the back: unloading a scene destroys its roots last to first.
    auto it = std::find_if(list.rbegin(), list.rend(), [&](auto& p) { return p.get() == object; });
    if (it != list.rend()) {
        std::unique_ptr<SceneObject> doomed = std::move(*it);
        // The base of a reverse iterator points one past its element, hence the step: for the last
        // of three entries this erases index 2. `doomed` frees the object when the block ends,
        // after the list is whole again.
        list.erase(std::next(it).base());
    }
}

// ---- lookups ----

namespace {
// A plain recursive function: a recursive std::function would allocate on every walk (the renderer
// walks the scene every frame).
void Walk(SceneObject& o, const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    // An inactive object hides its whole subtree, so its children are not tested.
    if (!includeInactive && !o.activeInHierarchy()) return;
    visit(o);
    for (std::size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], visit, includeInactive);
}
}  // namespace

void Engine::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) const {
    auto walk = [&](SceneObject& o) { Walk(o, visit, includeInactive); };
    if (scenes_->active_)
        for (std::size_t i = 0; i < scenes_->active_->roots_.size(); ++i) walk(*scenes_->active_->roots_[i]);
    for (std::size_t i = 0; i < persistent_->roots_.size(); ++i) walk(*persistent_->roots_[i]);
}

SceneObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        // "/Root/Arm/Hand" and "Root/Arm/Hand" mean the same: root name "Root", rest "Arm/Hand".
        // "/Root" has no rest and names the root itself.
        if (path.front() == '/') path.remove_prefix(1);
        auto slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        SceneObject* found = nullptr;
        auto tryRoots = [&](const Scene& s) {
            for (auto& r : s.roots_) {
                if (found) return;
                if (r->name_ != rootName || r->destroyPending_) continue;
                // When the rest is not found below this root, the search goes on, since several
                // roots may share a name.
                SceneObject* o = rest.empty() ? r.get() : r->Find(rest);
                if (o && o->activeInHierarchy_) found = o;
            }
        };
        if (scenes_->active_) tryRoots(*scenes_->active_);
        if (!found) tryRoots(*persistent_);
        return found;
    }
    SceneObject* found = nullptr;
    // The walk cannot stop early, so the test on `found` is what keeps the first match, with the
    // active scene before the kept objects.
    ForEachObject(
        [&](SceneObject& o) {
            if (!found && !o.destroyPending_ && o.name_ == nameOrPath) found = &o;
        },
        false);
    return found;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
            if (!found && !o.destroyPending_ && o.tag_ == tag) found = &o;
        },
        false);
    return found;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachObject(
        [&](SceneObject& o) {
            if (!o.destroyPending_ && o.tag_ == tag) out.push_back(&o);
        },
        false);
    return out;
}

// ---- lifecycle plumbing ----

void Engine::ActivateTree(SceneObject& root) {
    bool parentActive = root.parent_ ? root.parent_->activeInHierarchy_ : true;
    // CreateObject may have set this flag without waking anything, so it is cleared to make the
    // update below start from inactive.
    root.activeInHierarchy_ = false;
    root.UpdateActiveInHierarchy(parentActive);
}

void Engine::OnComponentLive(Component& c, bool live) {
    if (live == c.live_) return;
    auto add = [&](std::vector<Component*>& list, int& slot) {
        slot = int(list.size());
        list.push_back(&c);
    };
    auto remove = [&](std::vector<Component*>& list, int& slot) {
        // Clears the entry instead of erasing it, because other components remember their index
        // and a loop may be walking the list. The comparison guards against a slot that no longer
        // belongs to this component.
        if (slot >= 0 && slot < int(list.size()) && list[slot] == &c) list[slot] = nullptr;
        slot = -1;
        listsDirty_ = true;
    };
    if (live) {
        // The flag and the lists are settled before OnEnable, so an OnEnable that disables its own
        // component finds everything it has to undo.
        c.live_ = true;
        if (c.callbacks_ & Component::kUpdate) add(updaters_, c.updateSlot_);
        if (c.callbacks_ & Component::kFixedUpdate) add(fixedUpdaters_, c.fixedSlot_);
        if (c.callbacks_ & Component::kLateUpdate) add(lateUpdaters_, c.lateSlot_);
        if (!c.started_ && c.startSlot_ < 0) add(starters_, c.startSlot_);
        c.OnEnable();
    } else {
        // Settled before OnDisable for the same reason: a callback that enables the component
        // again starts from a clean state.
        c.live_ = false;
        remove(updaters_, c.updateSlot_);
        remove(fixedUpdaters_, c.fixedSlot_);
        remove(lateUpdaters_, c.lateSlot_);
        if (c.startSlot_ >= 0) remove(starters_, c.startSlot_);
        c.OnDisable();
    }
}

void Engine::Compact() {
    if (listsDirty_) {
        listsDirty_ = false;
        auto squeeze = [](std::vector<Component*>& list, int Component::*slot) {
            std::size_t w = 0;
            // Keeps the order and renumbers the slots: A, null, B becomes A, B, and B's slot goes
            // from 2 to 1. starters_ is left out because RunStarts empties it.
            for (std::size_t r = 0; r < list.size(); ++r)
                if (Component* c = list[r]) {
                    c->*slot = int(w);
                    list[w++] = c;
                }
            list.resize(w);
        };
        squeeze(updaters_, &Component::updateSlot_);
        squeeze(fixedUpdaters_, &Component::fixedSlot_);
        squeeze(lateUpdaters_, &Component::lateSlot_);
    }
    // Squeezing only when gaps clearly outnumber routines saves a pass each frame. With 10
    // running, it happens above 84 entries; with none running, leftover entries are dropped at
    // once.
    if (routines_.size() > liveRoutines_ * 2 + 64 || (liveRoutines_ == 0 && !routines_.empty())) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < routines_.size(); ++r)
            if (RoutineRecord* rec = routines_[r]) {
                rec->slot = w;
                routines_[w++] = rec;
            }
        routines_.resize(w);
    }
    if (!hooks_.empty())
        hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](auto& h) { return !h.fn; }), hooks_.end());
}

// ---- routines ----

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    // Zero stands for "no routine", and StopRoutine ignores it, so callers may pass the result on
    // unchecked.
    if (!routine.valid()) return 0;
    if (!owner.object_ || !owner.object_->activeInHierarchy() || owner.destroyed_) {
        Log::Error("Routine couldn't be started because the object '" + (owner.object_ ? owner.object_->name() : std::string("?")) +
                   "' is inactive");
        return 0;
    }
    auto* rec = new RoutineRecord;
    rec->id = nextRoutineId_++;
    rec->owner = &owner;
    rec->engine = this;
    // Both start as the same handle. `current` is the one Resume continues, while `outer` is kept
    // for destroying the routine at the end.
    rec->outer = rec->current = routine.Release();
    rec->outer.promise().record = rec;
    rec->slot = routines_.size();
    routines_.push_back(rec);
    rec->ownerSlot = owner.routines_.size();
    owner.routines_.push_back(rec);
    ++liveRoutines_;
    // Read before Resume, as a routine that finishes without waiting has its record deleted there.
    RoutineId id = rec->id;
    Resume(*rec);
    return id;
}

void Engine::Resume(RoutineRecord& r) {
    // While this is set, a stop request is only noted. Destroying a coroutine in the middle of its
    // own run is undefined, so the stop is carried out after control returns.
    r.running = true;
    r.wait = WaitKind::None;
    r.until = nullptr;
    r.current.resume();
    r.running = false;
    if (r.finished || r.stopRequested) {
        // FinishRecord sets the pointer it is given to null, so it gets a local one. The record is
        // gone afterwards and must not be touched.
        RoutineRecord* self = &r;
        FinishRecord(self);
    }
}

void Engine::FinishRecord(RoutineRecord*& slot) {
    RoutineRecord* r = slot;
    if (!r) return;
    routines_[r->slot] = nullptr;
    slot = nullptr;
    if (Component* owner = r->owner) {
        auto& mine = owner->routines_;
        // Fills the gap with the last entry: finishing A in A, B, C leaves C, B, and C's ownerSlot
        // becomes 0. For the last entry this is a harmless assignment to itself.
        mine[r->ownerSlot] = mine.back();
        mine[r->ownerSlot]->ownerSlot = r->ownerSlot;
        mine.pop_back();
    }
    --liveRoutines_;
    auto h = r->outer;
    delete r;
    // Comes last, because destroying the frame runs destructors that may stop other routines, and
    // by then both lists and the count are right.
    h.destroy();
}

void Engine::StopRoutine(Component& owner, RoutineId id) {
    if (id == 0) return;
    // Looks only among the owner's routines, so an id from another component has no effect. The
    // return below is needed because finishing a routine changes the list being walked.
    for (RoutineRecord* r : owner.routines_) {
        if (r->id != id) continue;
        if (r->running) r->stopRequested = true;
        else
            FinishRecord(routines_[r->slot]);
        return;
    }
}

void Engine::StopAllRoutines(Component& owner) {
    // From the back: finishing one moves the last into its place, which has been seen already. Ending a
    // routine runs its destructors, which may stop others of the same owner, hence the bound check.
    auto& mine = owner.routines_;
    for (std::size_t i = mine.size(); i-- > 0;) {
        if (i >= mine.size()) continue;
        RoutineRecord* r = mine[i];
        if (r->running) r->stopRequested = true;
        else
            FinishRecord(routines_[r->slot]);
    }
}

std::size_t Engine::routineCount() const { return liveRoutines_; }

void Engine::RunRoutines(bool endOfFrame) {
    const std::uint64_t frame = time_.frameCount;
    // Routines started during the pass lie beyond this count and wait for a later one.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineRecord* r = routines_[i];
        if (!r || r->running || r->stopRequested) continue;
        bool ready = false;
        if (endOfFrame) {
            ready = r->wait == WaitKind::EndOfFrame && frame >= r->waitFrame;
        } else {
            switch (r->wait) {
                case WaitKind::NextFrame: ready = frame > r->waitFrame; break;
                // Uses game time, so it stands still at a time scale of zero, while RealSeconds
                // goes on. In both, a routine whose waitFrame is the current frame is held back
                // even if its time is up.
                case WaitKind::Seconds: ready = frame > r->waitFrame && time_.time >= r->resumeAt - 1e-9; break;
                case WaitKind::RealSeconds: ready = frame > r->waitFrame && time_.unscaledTime >= r->resumeAt - 1e-9; break;
                case WaitKind::Until: ready = frame > r->waitFrame && r->until && (*r->until)(); break;
                default: break;
            }
        }
        // The condition may have stopped this routine (or others).
        r = routines_[i];
        if (ready && r && !r->stopRequested) Resume(*r);
    }
}

}  // namespace engine
