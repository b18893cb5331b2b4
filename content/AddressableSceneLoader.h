#pragma once
// Scenes of the content packs opened by address from buttons: AddressableSceneLoader logs the load's
// progress; AddressableSceneLoaderLoad shows it behind a loading view.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/View.h"
#include "platform/content/ContentSystem.h"

class AddressableSceneLoader : public engine::Component {
  public:
    // An index outside the list is logged and loads nothing.
    void LoadSceneAddressable(int numScene);

    static void Describe(engine::Schema<AddressableSceneLoader>& s) {
        s.field("assetReferenceScene", &AddressableSceneLoader::assetReferenceScene);
        s.op("LoadSceneAddressable", &AddressableSceneLoader::LoadSceneAddressable);
    }

    std::vector<std::string> assetReferenceScene;

  private:
    engine::Routine Follow(std::shared_ptr<platform::SceneOperation> op);
};

class AddressableSceneLoaderLoad : public engine::Component {
  public:
    void LoadSceneAddressable(int numScene);

    static void Describe(engine::Schema<AddressableSceneLoaderLoad>& s) {
        s.field("assetReferenceScene", &AddressableSceneLoaderLoad::assetReferenceScene);
        s.field("loadingView", &AddressableSceneLoaderLoad::loadingView);
        s.field("loadingProgress", &AddressableSceneLoaderLoad::loadingProgress);
        s.op("LoadSceneAddressable", &AddressableSceneLoaderLoad::LoadSceneAddressable);
    }

    std::vector<std::string> assetReferenceScene;
    engine::Ref<engine::View> loadingView;
    engine::Ref<engine::Slider> loadingProgress;  // set in percent, 0 to 100

  private:
    engine::Routine Follow(std::shared_ptr<platform::SceneOperation> op);
};

// The address at `index` of `list`, or nullptr (logged as a setup error of `who`).
const std::string* AddressAt(const std::vector<std::string>& list, int index, const char* who);
