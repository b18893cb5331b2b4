/*
 * Links a component to its scene object and engine, and turns switching it on or off into
 * lifecycle calls. SetEnabled wakes the component if needed and leaves the rest to
 * Engine::OnComponentLive; routine calls go to the engine as well. object_ must be set before the
 * accessors are used.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::name() const { return object_->name(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    if (!object_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Awake may have disabled the component or deactivated its object, so both are checked
        // again.
        if (enabled_ && !live_ && object_->activeInHierarchy()) engine().OnComponentLive(*this, true);
    } else if (live_) {
        engine().OnComponentLive(*this, false);
    }
}

std::string Component::TypeName() const {
    if (const TypeInfo* t = Registry::Instance().FindFor(*this)) return t->name;
    return typeid(*this).name();
}

RoutineId Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { engine().StopRoutine(*this, id); }
void Component::StopAllRoutines() { engine().StopAllRoutines(*this); }

}  // namespace engine
