/*
 * Awake works out the offset that places the block of pieces around the cube, and a trigger
 * contact with the floor starts the burst. Explode hides the cube, builds the grid of pieces in
 * the parent's local frame, then pushes the bodies found around the cube's world position. The
 * push comes last so that the new pieces can be caught by it.
 */
#include "scenes/Explosion.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneFile.h"

void Explosion::Describe(engine::Schema<Explosion>& s) {
    using E = Explosion;
    s.field("cubeSize", &E::cubeSize)
        .field("cubesInRow", &E::cubesInRow)
        .field("cubesPivotDistance", &E::cubesPivotDistance)
        .field("cubesPivot", &E::cubesPivot)
        .field("explosionForce", &E::explosionForce)
        .field("explosionRadius", &E::explosionRadius)
        .field("explosionUpward", &E::explosionUpward)
        .field("prefabObject", &E::prefabObject);
    s.op("Explode", &E::Explode);
}

void Explosion::Awake() {
    // Half the side of the whole block: 0.2 * 5 * 0.5 = 0.5 with the defaults. It replaces any
    // stored value, and later changes to cubeSize or cubesInRow do not update it.
    cubesPivotDistance = cubeSize * float(cubesInRow) * 0.5f;
    cubesPivot = {cubesPivotDistance, cubesPivotDistance, cubesPivotDistance};
}

void Explosion::OnTriggerEnter(engine::Collider& other) {
    // The floor is recognised by its exact object name, so renaming it stops the burst.
    if (other.object().name() == "Floor") Explode();
}

void Explosion::Explode() {
    engine::SceneObject* piece = prefabObject.get();
    if (!piece) {
        engine::Log::Warningf("<color=yellow>Explosion on {}: no piece to build the burst from</color>",
                              object().Path());
        return;
    }
    // Hiding the cube does not end this method; its parent and transform are still read below.
    object().SetActive(false);
    engine::SceneObject* parent = object().parent();
    const engine::Vec3 at = transform().localPosition;
    // The scale and position are set before the copy wakes, so its collider starts at the piece's size.
    for (int x = 0; x < cubesInRow; ++x)
        for (int y = 0; y < cubesInRow; ++y)
            for (int z = 0; z < cubesInRow; ++z) {
                engine::SceneObject* made = engine::CloneObject(*piece, parent);
                // A failed copy ends the burst here: pieces already made stay, and no force is
                // applied.
                if (!made) return;
                made->SetName(piece->name() + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(z));
                made->transform().localPosition =
                    at + engine::Vec3{float(x), float(y), float(z)} * cubeSize - cubesPivot;
                made->transform().localScale = {cubeSize, cubeSize, cubeSize};
                made->SetActive(true);
                engine::Rigidbody* body = made->GetComponent<engine::Rigidbody>();
                // A body that came with the copied piece is kept, and only its mass is
                // overwritten.
                if (!body) body = made->AddComponent<engine::Rigidbody>();
                body->mass = cubeSize;
            }
    // The search and the force use the world position, unlike the local one used to place the
    // pieces.
    const engine::Vec3 centre = transform().position();
    for (engine::Collider* c : engine::Physics::OverlapSphere(engine(), centre, explosionRadius))
        if (auto* body = c->object().GetComponent<engine::Rigidbody>())
            body->AddExplosionForce(explosionForce, centre, explosionRadius, explosionUpward);
}
