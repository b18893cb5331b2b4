#pragma once
// Puts a transform back to stored values (scene settings): locally, in the world, or both (local first).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

class ResetModelObject : public engine::Component {
  public:
    void ResetTransformOrigin();
    void ResetPositionLocalOrigin();
    void ResetRotationLocalOrigin();
    void ResetScaleLocalOrigin();
    void ResetPositionGlobalOrigin();
    void ResetRotationGlobalOrigin();
    void ResetScaleGlobalOrigin();
    static void Describe(engine::Schema<ResetModelObject>& s);

    bool local = false;
    bool global = false;
    bool resetPosition = false;
    bool resetRotation = false;
    bool resetScale = false;
    engine::Ref<engine::SceneObject> objectEffector;
    engine::Vec3 position{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 scale{1, 1, 1};
};
