/*
 * Forwards a card's found and lost events to this component's own events, after looking for the
 * card's handler at Start; without a handler it raises onFound once and subscribes to nothing.
 */
#include "scenes/TrackedCardEvents.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "platform/tracking/TrackingEventHandler.h"

void TrackedCardEvents::Describe(engine::Schema<TrackedCardEvents>& s) {
    s.field("onFound", &TrackedCardEvents::onFound).field("onLost", &TrackedCardEvents::onLost);
}

void TrackedCardEvents::Start() {
    auto* card = object().GetComponentInParent<platform::TrackingEventHandler>();
    if (!card) {
        engine::Log::Warningf("TrackedCardEvents on {}: no card above it; raised as found", object().Path());
        onFound.Invoke();
        return;
    }
    // The listeners are not removed here, so they hold a checked Ref and not a bare this.
    engine::Ref<TrackedCardEvents> self(this);
    card->onTargetFound.AddListener([self] {
        if (auto* me = self.get()) me->onFound.Invoke();
    });
    card->onTargetLost.AddListener([self] {
        if (auto* me = self.get()) me->onLost.Invoke();
    });
    if (card->IsVisible(card->currentStatus())) onFound.Invoke();
}
