/*
 * Turns the status reports of the target on the same object into found and lost, and switches the
 * content below it to match. Start registers with the target, which then calls Deliver for each
 * report; Deliver records the statuses and passes them to the overridable OnStatusChanged, which
 * picks found, lost or neither. OnDestroy undoes the registration.
 */
#include "platform/tracking/TrackingEventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "platform/tracking/ImageTarget.h"

namespace platform {

void TrackingEventHandler::Describe(engine::Schema<TrackingEventHandler>& s) {
    s.field("statusFilter", &TrackingEventHandler::statusFilter)
        .field("onTargetFound", &TrackingEventHandler::onTargetFound)
        .field("onTargetLost", &TrackingEventHandler::onTargetLost);
    s.op("OnTrackingFound", &TrackingEventHandler::OnTrackingFound)
        .op("OnTrackingLost", &TrackingEventHandler::OnTrackingLost);
}

void TrackingEventHandler::Start() {
    auto* t = object().GetComponent<ImageTarget>();
    if (!t) {
        engine::Log::Warningf("{} on '{}' has no image target on its object; it gets no status reports",
                              TypeName(), object().Path());
        return;
    }
    // Kept so that OnDestroy unregisters from this same target without searching the object again.
    target_.Reset(t);
    t->AddHandler(*this);
}

void TrackingEventHandler::OnDestroy() {
    if (auto* t = target_.get()) t->RemoveHandler(*this);
    target_.Reset();
}

ImageTarget* TrackingEventHandler::target() const {
    return target_.get();
}

void TrackingEventHandler::Deliver(TrackingStatus previous, TrackingStatus current, bool first) {
    previous_ = previous;
    current_ = current;
    firstReport_ = first;
    // The handler's own reaction may destroy it. The token is taken before the call and tested
    // after it, so that firstReport_ is not written in a destroyed object.
    std::weak_ptr<char> alive = LifeToken();
    OnStatusChanged(previous, current);
    if (!alive.expired()) firstReport_ = false;
}

void TrackingEventHandler::OnStatusChanged(TrackingStatus previous, TrackingStatus current) {
    // At the first report the previous status counts as not visible, so a visible one gives found.
    // Later, visible to visible gives neither call.
    bool was = !isFirstReport() && IsVisible(previous);
    bool is = IsVisible(current);
    if (!was && is)
        OnTrackingFound();
    else if (was && !is)
        OnTrackingLost();
    else if (isFirstReport() && !is)
        OnTrackingLost();
}

void TrackingEventHandler::OnTrackingFound() {
    // Content is switched before the event is raised, so listeners already find it enabled.
    SetTargetContentEnabled(object(), true);
    onTargetFound.Invoke();
}

void TrackingEventHandler::OnTrackingLost() {
    SetTargetContentEnabled(object(), false);
    onTargetLost.Invoke();
}

bool IsTargetContent(const engine::Component& component) {
    auto& registry = engine::Registry::Instance();
    const engine::TypeInfo* info = registry.FindFor(component);
    // A component whose type is not registered has no name to judge by and is left alone.
    if (!info) return false;
    std::string_view name = info->name;
    // "Canvas" must match whole, the others only at the end: "MeshRenderer" passes here, while
    // "CanvasGroup" would need a listed base type below.
    if (name == "Canvas" || name.ends_with("Renderer") || name.ends_with("Collider")) return true;
    for (const char* base : {"Renderer", "Collider", "Canvas"})
        if (registry.IsA(component, base)) return true;
    return false;
}

void SetTargetContentEnabled(engine::SceneObject& root, bool enabled) {
    // By index: enabling a component runs its OnEnable, which may add components or objects.
    for (std::size_t i = 0; i < root.components().size(); ++i) {
        engine::Component* c = root.components()[i].get();
        if (IsTargetContent(*c)) c->SetEnabled(enabled);
    }
    // The descent does not stop at a nested target, so that one's content is switched too.
    for (std::size_t i = 0; i < root.childCount(); ++i)
        if (auto* child = root.GetChild(i)) SetTargetContentEnabled(*child, enabled);
}

}  // namespace platform
