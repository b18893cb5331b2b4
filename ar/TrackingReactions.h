#pragma once
// Tracking-event handlers that react to a card being found or lost. Each replaces the handler's found
// and lost: found first enables every renderer, collider and canvas below the card, lost first
// disables them; neither raises the handler's found and lost events.
#include <memory>
#include <vector>

#include "app/SharedRecords.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/ui/View.h"
#include "platform/tracking/TrackingEventHandler.h"

// The common base: found and lost switch the card's content and then call FoundAdds / LostAdds.
class TrackingReaction : public platform::TrackingEventHandler {
  public:
    void OnTrackingFound() final;
    void OnTrackingLost() final;
    static void Describe(engine::Schema<TrackingReaction>& s) { s.base<platform::TrackingEventHandler>(); }

  protected:
    virtual void FoundAdds() {}
    virtual void LostAdds() {}
};

class PlayAudioOnTracked : public TrackingReaction {
  public:
    static void Describe(engine::Schema<PlayAudioOnTracked>& s);
    engine::Ref<engine::AudioSource> audioSource;

  protected:
    void FoundAdds() override;
    void LostAdds() override;
};

class SoundPlayOnTrackable : public TrackingReaction {
  public:
    static void Describe(engine::Schema<SoundPlayOnTrackable>& s);
    std::vector<engine::Ref<engine::AudioSource>> sounds;

  protected:
    void LostAdds() override;
};

class HideRerePanelOnTracked : public TrackingReaction {
  public:
    static void Describe(engine::Schema<HideRerePanelOnTracked>& s);
    engine::Ref<engine::View> reareView;
    engine::Ref<engine::SceneObject> recordingBar;

  protected:
    void FoundAdds() override;
};

class TrackedMenu : public TrackingReaction {
  public:
    void HideTrackedMenu();
    static void Describe(engine::Schema<TrackedMenu>& s);
    engine::Ref<engine::View> trackedView;
    bool hideOnTrackingLost = false;

  protected:
    void FoundAdds() override;
    void LostAdds() override;
};

class ButtonImageTarget : public TrackingReaction {
  public:
    void HideTrackedMenu();
    static void Describe(engine::Schema<ButtonImageTarget>& s);
    engine::Ref<engine::View> trackedView;
    bool hideOnTrackingLost = false;
    std::vector<ButtonList> buttonLists;

  protected:
    void FoundAdds() override;
    void LostAdds() override;
};
