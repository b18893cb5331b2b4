#pragma once
// Places a card's model from its object record when the card is first found, and keeps it (lost only
// hides it) until DestroyObjectPrefab. InstantiateDino places a record's model once, at start.
#include <vector>

#include "ar/ModelScriptableObject.h"
#include "ar/TrackingReactions.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PersistentObjectManager;

class InstantiateOnTracked : public TrackingReaction {
  public:
    void DestroyObjectPrefab();
    static void Describe(engine::Schema<InstantiateOnTracked>& s);

    bool isEnableTextNarration = true;
    engine::Ref<engine::SceneObject> modelParent;
    ModelRecord modelScriptableObject;
    engine::Ref<engine::SceneObject> trackedObject;
    engine::Ref<PersistentObjectManager> pom;  // not used

  protected:
    void FoundAdds() override;
};

class InstantiateDino : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Schema<InstantiateDino>& s);

    std::vector<ModelRecord> dinoScriptableObject;
    engine::Ref<engine::SceneObject> dinosaurParent;
};

// A copy of the record's model under `parent`, keeping the template's local placement; null (logged)
// when the record has no readable model.
engine::SceneObject* PlaceModel(engine::Engine& engine, const ModelScriptableObject& record,
                                engine::SceneObject* parent);
