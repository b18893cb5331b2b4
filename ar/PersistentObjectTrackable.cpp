/*
 * Decides what happens to a card's object when tracking is found or lost. Prepare gathers the
 * manager, the object and the sound; a find shows the object, and a loss either hands it to the
 * manager or pauses the sound. The flags isTracked, isPersistent and firstRun carry the state
 * between these events. For a handover, the manager's Initialize comes first and HandOver second;
 * the manager's reset later clears isPersistent and enables the card again.
 */
#include "ar/PersistentObjectTrackable.h"

#include "ar/ArSupport.h"
#include "ar/PersistentObjectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

void PersistentTrackable::Describe(engine::Schema<PersistentTrackable>& s) {
    s.base<platform::TrackingEventHandler>();
    s.field("persistentObject", &PersistentTrackable::persistentObject);
    s.field("isPersistent", &PersistentTrackable::isPersistent);
    s.field("isTracked", &PersistentTrackable::isTracked);
    s.field("firstRun", &PersistentTrackable::firstRun);
    s.field("originalPosition", &PersistentTrackable::originalPosition);
    s.field("laidFlat", &PersistentTrackable::laidFlat);
    s.field("audioSource", &PersistentTrackable::audioSource);
}

void PersistentTrackable::ResetTransform(engine::Transform& t) {
    artools::ResetLocalTransform(t);
}

void PersistentTrackable::Prepare(bool deactivate) {
    pom = PersistentObjectManager::instance.get();
    if (!pom) pom = engine().FindObjectOfType<PersistentObjectManager>(true);
    // An object assigned beforehand is kept; otherwise the first child is the one to hold.
    if (!persistentObject) persistentObject = object().GetChild(0);
    if (auto* held = persistentObject.get()) {
        // Recorded before any handover moves the object, since the manager's reset restores this
        // position.
        originalPosition = held->transform().localPosition;
        if (deactivate) held->SetActive(false);
    }
    if (!audioSource) audioSource = object().GetComponent<engine::AudioSource>();
    // The base Start comes after the fields are filled, because the found and lost handlers read
    // them.
    platform::TrackingEventHandler::Start();
}

void PersistentTrackable::HandOver() {
    engine::SceneObject* held = persistentObject.get();
    PersistentObjectManager* manager = pom.get();
    if (held && manager) {
        if (auto* target = manager->objectTarget.get()) {
            held->SetParent(target);
            ResetTransform(held->transform());
            // Applied after the reset, which would otherwise undo the turn of -90 degrees about x.
            if (laidFlat) held->transform().SetLocalEulerAngles({-90, 0, 0});
        } else {
            engine::Log::Warning("PersistentObjectManager has no objectTarget to hold the object");
        }
    }
    // Disabling and marking happen even if there was no object or target to move. Only the
    // manager's reset sets isPersistent back to false.
    SetEnabled(false);
    isPersistent = true;
    isTracked = false;
    firstRun = false;
}

// ---- PersistentObjectTrackable ----

void PersistentObjectTrackable::Start() {
    // The object starts inactive and appears with the first find.
    Prepare(true);
}

void PersistentObjectTrackable::OnTrackingFound() {
    if (auto* audio = audioSource.get(); audio && !audio->isPlaying()) audio->Play();
    // If card A is held when card B is found, A gets its object back first, hidden because A is
    // not tracked. A card that finds itself held skips this.
    if (auto* manager = pom.get(); manager && manager->currentPot && manager->currentPot.get() != this)
        manager->ResetPersistentObject();
    platform::SetTargetContentEnabled(object(), true);
    if (auto* held = persistentObject.get()) held->SetActive(true);
    isTracked = true;
}

void PersistentObjectTrackable::OnTrackingLost() {
    platform::SetTargetContentEnabled(object(), false);
    // The object is already held, so only the flags change and its sound plays on.
    if (isTracked && isPersistent) {
        isTracked = false;
        firstRun = false;
        return;
    }
    // A loss with firstRun set is not held; it just clears the flag. From then on, a find followed
    // by a loss hands the object over. HandOver sets the flags itself and the sound is not paused,
    // hence the early return.
    if (isTracked && !isPersistent && !firstRun) {
        if (auto* manager = pom.get()) {
            manager->Initialize(*this);
            HandOver();
            return;
        }
        engine::Log::Warning("No PersistentObjectManager: the card's object cannot be held");
    }
    if (!isTracked && isPersistent) {
        firstRun = false;
        return;
    }
    if (auto* audio = audioSource.get()) audio->Pause();
    isTracked = false;
    firstRun = false;
}

// ---- PersistentReareTrackable ----

void PersistentReareTrackable::Start() {
    // Unlike PersistentObjectTrackable, the object keeps its active state at the start.
    Prepare(false);
}

void PersistentReareTrackable::OnTrackingFound() {
    if (auto* audio = audioSource.get()) audio->Play();
    // Puts back whichever card is in currentPot; a card held in currentPrt does not trigger this.
    if (auto* manager = pom.get(); manager && manager->currentPot) manager->ResetPersistentObject();
    platform::SetTargetContentEnabled(object(), true);
    if (auto* held = persistentObject.get()) held->SetActive(true);
    isTracked = true;
}

void PersistentReareTrackable::OnTrackingLost() {
    platform::SetTargetContentEnabled(object(), false);
    // The sound plays on only when the object is handed over. Every other loss pauses it,
    // including one while isPersistent is set, where PersistentObjectTrackable would let it play.
    if (auto* manager = pom.get(); manager && isTracked && !isPersistent && !firstRun) {
        manager->Initialize(*this);
        HandOver();
    } else if (auto* audio = audioSource.get()) {
        audio->Pause();
    }
    isTracked = false;
    firstRun = false;
}
