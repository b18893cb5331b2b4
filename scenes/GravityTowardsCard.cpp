/*
 * The physics world's gravity is written again on each fixed step, because the object's up axis
 * can turn with the card.
 */
#include "scenes/GravityTowardsCard.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

void GravityTowardsCard::Describe(engine::Schema<GravityTowardsCard>& s) {
    s.field("strength", &GravityTowardsCard::strength);
}

void GravityTowardsCard::FixedUpdate() {
    engine::Physics::SetGravity(engine(), transform().up() * -strength);
}

void GravityTowardsCard::OnDisable() {
    // This is a fixed vector, not the gravity that was in force before enabling.
    engine::Physics::SetGravity(engine(), engine::Vec3{0, -9.81f, 0});
}
