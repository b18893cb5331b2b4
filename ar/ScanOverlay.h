#pragma once
// A card's handler that shows the "point the camera at a card" overlay while the card is out of view.
// It does not raise the handler's found and lost events.
#include "engine/core/Ref.h"
#include "engine/ui/View.h"
#include "platform/tracking/TrackingEventHandler.h"

class ScanOverlay : public platform::TrackingEventHandler {
  public:
    void OnTrackingFound() override;
    void OnTrackingLost() override;
    static void Describe(engine::Schema<ScanOverlay>& s);

    engine::Ref<engine::View> overlayView;
};
