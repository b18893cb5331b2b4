/*
 * Switches a card's content on and hides the overlay when the card is found, and does the reverse
 * on loss; without an overlayView only the content is switched.
 */
#include "ar/ScanOverlay.h"

#include "engine/core/SceneObject.h"

void ScanOverlay::Describe(engine::Schema<ScanOverlay>& s) {
    s.base<platform::TrackingEventHandler>();
    s.field("overlayView", &ScanOverlay::overlayView);
}

void ScanOverlay::OnTrackingFound() {
    platform::SetTargetContentEnabled(object(), true);
    if (auto* v = overlayView.get()) v->Hide();
}

void ScanOverlay::OnTrackingLost() {
    platform::SetTargetContentEnabled(object(), false);
    if (auto* v = overlayView.get()) v->Show();
}
