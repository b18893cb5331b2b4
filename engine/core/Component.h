#pragma once
// A component is a behaviour attached to a scene object. The engine calls its lifecycle in this order:
// Awake (once, when its object is first active) → OnEnable (each time it becomes active and enabled)
// → Start (once, before its first Update) → FixedUpdate / Update / LateUpdate each frame while active
// and enabled → OnDisable → OnDestroy. Routines belong to their component: they keep running while the
// component is disabled, and end when its object is deactivated or the component is destroyed.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;
struct Transform;
class Collider;
struct PointerEvent;

class Component : public Tracked {
public:
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    bool destroyed() const { return destroyed_; }  // destroyed, awaiting removal from its object
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // The registered type name ("Button", "Defines"), or the C++ name when the type is not registered.
    std::string TypeName() const;

    // Runs `routine` synchronously up to its first wait; the returned id stops it.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Lifecycle, overridden as needed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnPointerDown(const PointerEvent& /*e*/) {}
    virtual void OnPointerUp(const PointerEvent& /*e*/) {}
    virtual void OnPointerClick(const PointerEvent& /*e*/) {}

    // Which per-frame callbacks a type overrides; set once by AddComponent so the engine only
    // dispatches to components that do something.
    enum Callback : std::uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
    template <typename T>
    static constexpr std::uint8_t CallbacksOf() {
        std::uint8_t c = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) c |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) c |= kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) c |= kLateUpdate;
        return c;
    }

private:
    friend class SceneObject;
    friend class Engine;
    friend class SceneBuilder;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable called and not yet OnDisable
    bool destroyPending_ = false;
    bool destroyed_ = false;
    std::uint8_t callbacks_ = 0;
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1, startSlot_ = -1;
    std::vector<RoutineRecord*> routines_;  // this component's running routines, in no order
};

}  // namespace engine
