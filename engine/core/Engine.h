#pragma once
// The engine: scene objects, the frame loop and the services components reach through it.
//
// Each frame, in this order: pending scene activation → Start of new components → fixed steps
// (FixedUpdate, triggers; 0.02 s of game time each) → input (and network polling) → Start of
// components enabled since → Update → routines waiting for the next frame, for time or for a condition
// → the animate phase (tweens, animators, audio) → LateUpdate → the render phase (render and capture)
// → end-of-frame routines → deferred destruction.
//
// The clock is manual: Frame(dt) runs one frame of dt seconds; RunFor and RunUntil drive many.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

class Net;
class PrefStore;

enum class Phase { Fixed, Input, Animate, Render };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently made engine that is still alive (components with class-wide state use it).
    static Engine* Current();

    // Clock.
    void Frame(float dt = 1.0f / 60.0f);
    void RunFor(double seconds, float dt = 1.0f / 60.0f);
    // Runs frames until `done` holds or `seconds` of game time pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& done, double seconds, float dt = 1.0f / 60.0f);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    std::uint64_t frameCount() const { return time_.frameCount; }

    // Objects.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Deferred to the end of the frame; an object and its subtree, or one component.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Keeps a root object (and its subtree) across scene loads.
    void DontDestroyOnLoad(SceneObject* object);

    // Lookups over every loaded scene. Find takes a name, or a path "Root/Child" from a root; active
    // objects only, as are the tag and type lookups unless told otherwise.
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Visits every object of every loaded scene, depth first, parents before children.
    void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = true) const;

    SceneManager& scenes() { return *scenes_; }
    const SceneManager& scenes() const { return *scenes_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    // Web requests started on this engine's network service are polled in the input phase.
    Net& net();
    // The preference store; an in-memory one until the app sets the real one.
    PrefStore& prefs();
    void SetPrefs(PrefStore* prefs) { prefs_ = prefs; }

    // Services of other modules hook into the frame at their phase.
    int AddPhaseHook(Phase phase, std::function<void(Engine&)> hook);
    void RemovePhaseHook(int id);

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void SetPaused(bool paused);

    // Routine scheduling (used by Component).
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineId id);
    void StopAllRoutines(Component& owner);
    std::size_t routineCount() const;
    bool inEndOfFramePhase() const { return inEndOfFrame_; }

    // Lifecycle plumbing used by SceneObject, Component and the scene loader.
    void ActivateTree(SceneObject& root);  // Awake/OnEnable for a freshly placed active tree
    void OnComponentLive(Component& c, bool live);
    void DestroyImmediate(SceneObject* object);
    Scene& persistentScene() { return *persistent_; }

private:
    friend class SceneManager;
    void RunRoutines(bool endOfFrame);
    void Resume(RoutineRecord& r);
    void FinishRecord(RoutineRecord*& slot);
    void RunStarts();
    void RunPhaseHooks(Phase phase);
    void DestroyPending();
    void Compact();
    void Teardown(SceneObject& object);
    void CallDisable(SceneObject& object);

    Time time_;
    Input input_;
    Screen screen_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Net> net_;
    PrefStore* prefs_ = nullptr;
    std::unique_ptr<PrefStore> ownPrefs_;
    bool quitRequested_ = false;
    bool inEndOfFrame_ = false;
    double fixedTime_ = 0;

    std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_, starters_;
    bool listsDirty_ = false;
    std::vector<RoutineRecord*> routines_;
    RoutineId nextRoutineId_ = 1;
    std::size_t liveRoutines_ = 0;
    std::vector<Ref<SceneObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    struct Hook {
        int id;
        Phase phase;
        std::function<void(Engine&)> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    Engine* previous_ = nullptr;
};

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
            if (found || o.destroyPending()) return;
            if (auto* t = o.GetComponent<T>())
                if (includeInactive || (o.activeInHierarchy() && t->enabled())) found = t;
        },
        includeInactive);
    return found;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
            if (o.destroyPending()) return;
            for (auto* t : o.GetComponents<T>())
                if (includeInactive || (o.activeInHierarchy() && t->enabled())) out.push_back(t);
        },
        includeInactive);
    return out;
}

}  // namespace engine
