#pragma once
// A cube of gridResolution³ points copied from `prefab`, centred on this object, each coloured by where
// it stands (x, y, z over the resolution): z outermost, x innermost.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class TransformationGrid : public engine::Component {
  public:
    void Awake() override;
    static void Describe(engine::Schema<TransformationGrid>& s);

    engine::Ref<engine::SceneObject> prefab;  // one point, with a mesh renderer
    int gridResolution = 10;
};
