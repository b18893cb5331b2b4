#pragma once
// The shared state of a product fetch (the product in hand and what the AR scene is handed), and the
// product buttons that start one: FetchProduct names the product, activates AppManager2's object and,
// once the content index is read, downloads the product's package and dataset pairs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/content/ContentAssets.h"

class DownloadOnClick : public engine::Component {
  public:
    // Names the product; it is also stored as "currentProduct", the product part of its package address.
    void SetProduct(std::string productName);
    void FetchProduct(std::string productName);

    void OnDestroy() override;
    static void Describe(engine::Schema<DownloadOnClick>& s);

    static inline std::string product;
    static inline int noOfPairs = 0;
    static inline std::vector<std::string> s_DOCcontentType;
    static inline engine::Ref<engine::SceneObject> contentObj;
    static inline std::vector<std::shared_ptr<platform::Texture>> textureData;

  private:
    engine::Routine Fetch();
};
