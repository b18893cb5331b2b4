#pragma once
// A card's content loader: the card's template is loaded from the content packs when the card is found
// and placed under the card's gesture holder; it is released when the card is lost (cards that do not
// allow holding), reset, found again or destroyed. A card never holds two copies.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"
#include "platform/content/ContentSystem.h"
#include "platform/tracking/TrackingCamera.h"

class LoadAddressablePrefabIT : public engine::Component {
  public:
    void LoadPrefabAssets();
    void UnLoadPrefabAssets();

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<LoadAddressablePrefabIT>& s);

    std::string prefabReference;  // an address in the content packs
    engine::Ref<engine::SceneObject> loadedGameObject;
    std::shared_ptr<platform::TemplateOperation> asyncOperationHandle;
    engine::Ref<engine::SceneObject> child;

  private:
    engine::Routine LoadContent();
    engine::RoutineId loading_ = 0;
};

// The AR scene's series content object: loaded from the content packs at start, after which the AR
// camera behaviour is enabled.
class LoadAddressablePrefab : public engine::Component {
  public:
    void LoadObject(std::string keyName);

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<LoadAddressablePrefab>& s);

    std::string productName;
    engine::Ref<platform::TrackingCamera> vb;
    engine::Ref<engine::View> loadingAssetView;
    bool isTesting = false;
    engine::Ref<engine::SceneObject> intantiateInstance;

  private:
    void Load();
    void Completed(platform::TemplateOperation& op);
    std::shared_ptr<platform::TemplateOperation> handle_;
};
