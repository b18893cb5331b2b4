#pragma once
// Places a template of a content pack in the AR view by address. The AR camera's tracking behaviour is
// off from the start of a load until the load has ended, so nothing is tracked against a half-placed
// scene. Template 0 is placed when the component first runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/content/ContentSystem.h"

class AddresableReferenceLoader : public engine::Component {
  public:
    void LoadReferenceByIndex(int index);

    void Start() override;
    static void Describe(engine::Schema<AddresableReferenceLoader>& s) {
        s.field("assetReferences", &AddresableReferenceLoader::assetReferences);
        s.field("vb", &AddresableReferenceLoader::vb);
        s.field("currentIntantiateObjectIndex", &AddresableReferenceLoader::currentIntantiateObjectIndex);
        s.op("LoadReferenceByIndex", &AddresableReferenceLoader::LoadReferenceByIndex);
    }

    std::vector<std::string> assetReferences;
    // The tracking behaviour: the first component of the AR camera object named here.
    engine::Ref<engine::Component> vb;
    int currentIntantiateObjectIndex = 0;

  private:
    // The placed templates' loads stay referenced: the placed objects are made from them.
    std::vector<std::shared_ptr<platform::TemplateOperation>> loads_;
};
