#pragma once
// Cards whose content may stay on screen: when such a card is lost after it was in view, its object
// is handed to the PersistentObjectManager's holder in front of the camera, and the handler is
// disabled until a reset brings the object back to the card.
//
// firstRun is cleared by the first lost report of any kind. The tracker reports lost at its first
// status report when the card is not in view, so the first loss after a find normally hands over;
// a card already in view at its first report only pauses its sound at its first loss.
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "platform/tracking/TrackingEventHandler.h"

class PersistentObjectManager;

class PersistentTrackable : public platform::TrackingEventHandler {
  public:
    void ResetTransform(engine::Transform& t);
    static void Describe(engine::Schema<PersistentTrackable>& s);

    engine::Ref<engine::SceneObject> persistentObject;
    engine::Ref<PersistentObjectManager> pom;
    bool isPersistent = false;
    bool isTracked = false;
    bool firstRun = true;
    engine::Vec3 originalPosition{0, 0, 0};
    bool laidFlat = false;
    engine::Ref<engine::AudioSource> audioSource;

  protected:
    void Prepare(bool deactivate);
    // Moves the object under the manager's holder and disables this handler.
    void HandOver();
};

class PersistentObjectTrackable : public PersistentTrackable {
  public:
    void Start() override;
    void OnTrackingFound() override;
    void OnTrackingLost() override;
    static void Describe(engine::Schema<PersistentObjectTrackable>& s) { s.base<PersistentTrackable>(); }
};

class PersistentReareTrackable : public PersistentTrackable {
  public:
    void Start() override;
    void OnTrackingFound() override;
    void OnTrackingLost() override;
    static void Describe(engine::Schema<PersistentReareTrackable>& s) { s.base<PersistentTrackable>(); }
};
