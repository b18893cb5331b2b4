#pragma once
// The tracking-event handler: a component on a target's scene object that turns the target's status
// reports into "found" and "lost".
//
// A status is visible when the handler's status filter admits it (TrackingTypes.h). Found runs when the
// status passes from not visible to visible; lost when it passes from visible to not visible, and also
// at the handler's very first report when that status is not visible. The default found enables every
// renderer, collider and canvas below the target (inactive ones included) and raises onTargetFound; the
// default lost disables them and raises onTargetLost. Both events are plain engine events: the app may
// replace them or add to them.
//
// Subclasses override OnTrackingFound / OnTrackingLost, or OnStatusChanged to replace the rules. A
// subclass that overrides Start or OnDestroy calls the base's, which register with the target and
// unregister from it. Reports reach a handler whether it is enabled or not.
#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

class ImageTarget;

class TrackingEventHandler : public engine::Component {
  public:
    static void Describe(engine::Schema<TrackingEventHandler>& s);

    void Start() override;
    void OnDestroy() override;

    // The found/lost rules; called with the status of the handler's previous report (no pose before the
    // first) and the new one.
    virtual void OnStatusChanged(TrackingStatus previous, TrackingStatus current);
    virtual void OnTrackingFound();
    virtual void OnTrackingLost();

    bool IsVisible(TrackingStatus status) const { return platform::IsVisible(status, statusFilter); }
    // True while the handler's first report is being handled.
    bool isFirstReport() const { return firstReport_; }
    TrackingStatus previousStatus() const { return previous_; }
    TrackingStatus currentStatus() const { return current_; }
    // The target on this object; null before Start or when the object has none.
    ImageTarget* target() const;

    StatusFilter statusFilter = StatusFilter::Tracked;
    engine::Event onTargetFound;
    engine::Event onTargetLost;

  private:
    friend class ImageTarget;
    void Deliver(TrackingStatus previous, TrackingStatus current, bool first);

    engine::Ref<ImageTarget> target_;
    TrackingStatus previous_ = TrackingStatus::NoPose;
    TrackingStatus current_ = TrackingStatus::NoPose;
    bool firstReport_ = false;
};

// Enables or disables every renderer, collider and canvas on `root` and below it, inactive objects
// included. Those are the components registered as "Canvas", or under a name ending in "Renderer" or
// "Collider" (or deriving from a described type so named).
void SetTargetContentEnabled(engine::SceneObject& root, bool enabled);
bool IsTargetContent(const engine::Component& component);

}  // namespace platform
