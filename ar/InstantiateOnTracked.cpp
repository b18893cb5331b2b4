/*
 * Puts the model of an object record into the scene through PlaceModel, which reads the record's
 * template and instantiates it. The tracking reaction does this when its card is found and
 * remembers the copy in trackedObject, so later finds add nothing. InstantiateDino does it from
 * Start and keeps no reference to the copy.
 */
#include "ar/InstantiateOnTracked.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/View.h"

engine::SceneObject* PlaceModel(engine::Engine& engine, const ModelScriptableObject& record,
                                engine::SceneObject* parent) {
    auto prefab = record.LoadPrefab();
    if (!prefab) {
        engine::Log::Warningf("The object record \"{}\" has no model to place", record.objectName);
        return nullptr;
    }
    return engine::Instantiate(engine, *prefab, parent);
}

void InstantiateOnTracked::Describe(engine::Schema<InstantiateOnTracked>& s) {
    s.base<TrackingReaction>();
    s.field("isEnableTextNarration", &InstantiateOnTracked::isEnableTextNarration);
    s.field("modelParent", &InstantiateOnTracked::modelParent);
    s.field("modelScriptableObject", &InstantiateOnTracked::modelScriptableObject);
    s.field("trackedObject", &InstantiateOnTracked::trackedObject);
    s.op("DestroyObjectPrefab", &InstantiateOnTracked::DestroyObjectPrefab);
}

void InstantiateOnTracked::FoundAdds() {
    if (isEnableTextNarration) engine::View::ShowView(engine(), "ARScene", "NarrationOverlay");
    auto* parent = modelParent.get();
    // A parent that already has children blocks placing just as a remembered copy does. When
    // PlaceModel returns null, trackedObject stays null and the next find tries again.
    if (!parent || parent->childCount() > 0 || trackedObject || !modelScriptableObject) return;
    trackedObject = PlaceModel(engine(), *modelScriptableObject, parent);
}

void InstantiateOnTracked::DestroyObjectPrefab() {
    if (auto* placed = trackedObject.get()) engine().Destroy(placed);
    // With the reference cleared, a later find can place the model again.
    trackedObject.Reset();
}

void InstantiateDino::Describe(engine::Schema<InstantiateDino>& s) {
    s.field("dinoScriptableObject", &InstantiateDino::dinoScriptableObject);
    s.field("dinosaurParent", &InstantiateDino::dinosaurParent);
}

void InstantiateDino::Start() {
    // Just the first record counts: with three in the list, the other two are ignored.
    if (dinoScriptableObject.empty() || !dinoScriptableObject.front()) return;
    PlaceModel(engine(), *dinoScriptableObject.front(), dinosaurParent.get());
}
