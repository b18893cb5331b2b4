#pragma once
// A cube that bursts into pieces when it lands on the floor: it disappears, `cubesInRow` cubed pieces
// of `cubeSize` take its place (built from `prefabObject`, each with a rigid body of mass `cubeSize`),
// and every rigid body near it is thrown out and up by an explosion force. The pieces are made beside
// the cube (under the same parent), so they stay in the frame of the card that carries it.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

class Explosion : public engine::Component {
  public:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    static void Describe(engine::Schema<Explosion>& s);

    void Explode();

    float cubeSize = 0.2f;
    int cubesInRow = 5;
    float cubesPivotDistance = 0;
    engine::Vec3 cubesPivot{0, 0, 0};
    float explosionForce = 50;
    float explosionRadius = 4;
    float explosionUpward = 0.4f;
    engine::Ref<engine::SceneObject> prefabObject;
};
