/*
 * Takes over a lost card's object and later returns it to that card. The card calls Initialize,
 * which notes the card in the slot for its kind, and TakeOver makes the object visible on the held
 * layer; the card itself then moves the object under objectTarget. ResetPersistentObject reverses
 * this, using the position and tracking state stored on the card.
 */
#include "ar/PersistentObjectManager.h"

#include "ar/ArSupport.h"
#include "ar/PersistentObjectTrackable.h"
#include "engine/log/Log.h"

void PersistentObjectManager::Describe(engine::Schema<PersistentObjectManager>& s) {
    s.field("objectTarget", &PersistentObjectManager::objectTarget);
    s.field("persistentObject", &PersistentObjectManager::persistentObject);
    s.field("resetButton", &PersistentObjectManager::resetButton);
    s.op("ResetPersistentObject", &PersistentObjectManager::ResetPersistentObject);
}

void PersistentObjectManager::Awake() {
    instance = this;
}

void PersistentObjectManager::OnDestroy() {
    // A newer manager may have taken the instance in its Awake, and that one must stay registered.
    if (instance.get() == this) instance.Reset();
}

void PersistentObjectManager::ResetTransform(engine::Transform& t) {
    artools::ResetLocalTransform(t);
}

void PersistentObjectManager::Initialize(PersistentObjectTrackable& pot) {
    if (currentPot.get() == &pot) return;
    // The card held so far goes back before the slot is overwritten, because the reset finds its
    // card through currentPot.
    if (currentPot) ResetPersistentObject();
    currentPot = &pot;
    TakeOver(pot.persistentObject.get());
}

void PersistentObjectManager::Initialize(PersistentReareTrackable& prt) {
    if (currentPrt.get() == &prt) return;
    if (currentPrt) ResetPersistentObject();
    currentPrt = &prt;
    TakeOver(prt.persistentObject.get());
}

void PersistentObjectManager::TakeOver(engine::SceneObject* held) {
    persistentObject = held;
    if (!held) {
        engine::Log::Warning("PersistentObjectManager: the card has no object to hold");
        return;
    }
    artools::SetLayerRecursively(*held, artools::kHeldLayer);
    // The card switched off its content on losing tracking, just before this call, so the object
    // has to be switched on again.
    platform::SetTargetContentEnabled(*held, true);
    held->SetActive(true);
    if (auto* button = resetButton.get()) button->SetActive(true);
}

void PersistentObjectManager::ResetPersistentObject() {
    engine::Log::Info("Resetting");
    PersistentTrackable* card = currentPot ? static_cast<PersistentTrackable*>(currentPot.get())
                                           : static_cast<PersistentTrackable*>(currentPrt.get());
    if (card) {
        // Undoes the disabling done in HandOver.
        card->SetEnabled(true);
        if (auto* button = resetButton.get()) button->SetActive(false);
        if (auto* held = card->persistentObject.get()) {
            held->SetParent(&card->object());
            ResetTransform(held->transform());
            // Must follow the reset, so that the position recorded in Prepare is the one that
            // remains.
            held->transform().localPosition = card->originalPosition;
            artools::SetLayerRecursively(*held, artools::kDefaultLayer);
            // A card out of view gets its object back hidden and silent; one marked as tracked
            // goes on showing it.
            if (!card->isTracked) {
                platform::SetTargetContentEnabled(*held, false);
                if (auto* audio = card->audioSource.get()) audio->Stop();
                held->SetActive(false);
            }
        }
        card->isPersistent = false;
        // Clears only the slot of the card just put back. A card in the other slot takes a further
        // call.
        if (currentPot)
            currentPot.Reset();
        else
            currentPrt.Reset();
    }
    persistentObject.Reset();
}
