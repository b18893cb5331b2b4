#pragma once
// Holds one card's content in front of the camera after the card is lost, until the reset button puts
// it back. An object of each kind of persistent card can be held at once (currentPot and currentPrt);
// persistentObject names the one taken over last, and a reset puts back one of them, currentPot first.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

class PersistentObjectTrackable;
class PersistentReareTrackable;

class PersistentObjectManager : public engine::Component {
  public:
    void Initialize(PersistentObjectTrackable& pot);
    void Initialize(PersistentReareTrackable& prt);
    void ResetPersistentObject();
    void ResetTransform(engine::Transform& t);

    void Awake() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<PersistentObjectManager>& s);

    static inline engine::Ref<PersistentObjectManager> instance;
    engine::Ref<engine::SceneObject> objectTarget;
    engine::Ref<engine::SceneObject> persistentObject;
    engine::Ref<engine::SceneObject> resetButton;
    engine::Ref<PersistentObjectTrackable> currentPot;
    engine::Ref<PersistentReareTrackable> currentPrt;

  private:
    void TakeOver(engine::SceneObject* held);
};
