#pragma once
// Gravity for the content of a card lying on a table: the camera is the AR world's fixed point, so the
// world's own down (-y) runs across a card seen from above. While enabled, this points the physics
// world's gravity along the card's down (its object's -up), so that what falls on the card lands on it;
// disabled, gravity is the world's default again.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class GravityTowardsCard : public engine::Component {
  public:
    void FixedUpdate() override;
    void OnDisable() override;
    static void Describe(engine::Schema<GravityTowardsCard>& s);

    float strength = 9.81f;
};
