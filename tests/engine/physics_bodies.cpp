// Rigid bodies on the fixed step (gravity, resting on a floor, explosion force), the overlap sphere,
// and ray casts that follow colliders as they move (the cached bounds must not go stale).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

struct Scene {
    Engine engine;
    SceneObject* floor = engine.CreateObject("Floor");
    Scene() {
        auto* box = floor->AddComponent<BoxCollider>();
        box->size = {10, 1, 10};
        floor->transform().localPosition = {0, -0.5f, 0};  // its top at y = 0
    }
    Rigidbody* Piece(const char* name, Vec3 at, float size = 0.2f) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().localPosition = at;
        o->transform().localScale = {size, size, size};
        o->AddComponent<BoxCollider>();
        return o->AddComponent<Rigidbody>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }
};

TEST(Rigidbodies, FallUnderGravityAndComeToRestOnTheFloor) {
    Scene s;
    Rigidbody* piece = s.Piece("Piece", {0, 2, 0});
    s.Steps(5);
    // Explicit Euler on 0.02 s steps: v grows by g dt each step before the move.
    EXPECT_NEAR(piece->transform().position().y, 2 - 9.81f * 0.02f * 0.02f * 15, 1e-4f);
    s.Steps(200);
    EXPECT_NEAR(piece->transform().position().y, 0.1f, 2e-3f);  // half its size above the floor's top
    EXPECT_NEAR(glm::length(piece->velocity), 0, 0.05f);

    Rigidbody* floating = s.Piece("Floating", {3, 2, 0});
    floating->useGravity = false;
    Rigidbody* held = s.Piece("Held", {-3, 2, 0});
    held->isKinematic = true;
    s.Steps(10);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 2);
    EXPECT_FLOAT_EQ(held->transform().position().y, 2);
}

TEST(Rigidbodies, ExplosionPushesAwayFadingWithDistanceAndLiftsByTheUpwardModifier) {
    struct Case {
        Vec3 at;
        float radius, upward;
        Vec3 velocity;  // after one Force push of 50 on a mass of 0.2 applied over one 0.02 s step
    };
    const float full = 50 / 0.2f * 0.02f;  // 5 m/s
    const Case cases[] = {
        {{1, 0, 0}, 4, 0, {full * 0.75f, 0, 0}},
        {{0, 0, 2}, 4, 0, {0, 0, full * 0.5f}},
        {{5, 0, 0}, 4, 0, {0, 0, 0}},     // outside the radius
        {{1, 0, 0}, 0, 0, {full, 0, 0}},  // no radius: no fading
        // The push comes from 1 below the centre: along (1, 1, 0)/sqrt 2, faded by that distance.
        {{1, 0, 0}, 4, 1, Vec3{1, 1, 0} / std::sqrt(2.0f) * (full * (1 - std::sqrt(2.0f) / 4))},
    };
    for (const Case& c : cases) {
        Engine engine;
        SceneObject* o = engine.CreateObject("Piece");
        o->transform().localPosition = c.at;
        auto* body = o->AddComponent<Rigidbody>();
        body->mass = 0.2f;
        body->useGravity = false;
        body->AddExplosionForce(50, {0, 0, 0}, c.radius, c.upward);
        engine.Frame(0.02f);
        EXPECT_NEAR(body->velocity.x, c.velocity.x, 1e-4f) << c.at.x << " " << c.at.z << " up " << c.upward;
        EXPECT_NEAR(body->velocity.y, c.velocity.y, 1e-4f) << c.at.x << " " << c.at.z << " up " << c.upward;
        EXPECT_NEAR(body->velocity.z, c.velocity.z, 1e-4f) << c.at.x << " " << c.at.z << " up " << c.upward;
    }
}

TEST(Rigidbodies, TwoBodiesDoNotSinkIntoEachOther) {
    Scene s;
    Rigidbody* lower = s.Piece("Lower", {0, 0.1f, 0});
    Rigidbody* upper = s.Piece("Upper", {0, 0.6f, 0});
    s.Steps(150);
    EXPECT_NEAR(lower->transform().position().y, 0.1f, 5e-3f);
    EXPECT_NEAR(upper->transform().position().y, 0.3f, 1e-2f);  // on top of the lower one, not inside it
}

TEST(OverlapSphere, FindsTheCollidersReachingIntoTheSphereOnTheMask) {
    Scene s;
    SceneObject* near = s.engine.CreateObject("Near");
    near->transform().localPosition = {1.2f, 1, 0};
    near->AddComponent<SphereCollider>()->radius = 0.25f;  // its surface 0.95 from (0, 1, 0)
    SceneObject* far = s.engine.CreateObject("Far");
    far->transform().localPosition = {3, 1, 0};
    far->AddComponent<SphereCollider>();
    SceneObject* hidden = s.engine.CreateObject("Hidden");
    hidden->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    hidden->AddComponent<SphereCollider>();
    hidden->transform().localPosition = {0, 1, 0};

    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(s.engine, {0, 1, 0}, 1)),
              (std::vector<std::string>{"Floor", "Near", "Hidden"}));
    EXPECT_EQ(names(Physics::OverlapSphere(s.engine, {0, 1, 0}, 0.9f, Physics::DefaultRaycastLayers())),
              (std::vector<std::string>{}));
    far->transform().localPosition = {0.5f, 1, 0};  // moved since the last query
    EXPECT_EQ(names(Physics::OverlapSphere(s.engine, {0, 1, 0}, 0.9f, Physics::DefaultRaycastLayers())),
              (std::vector<std::string>{"Far"}));
}

TEST(Raycasts, FollowCollidersThatMoveTurnOrChangeSizeBetweenCasts) {
    Engine engine;
    SceneObject* parent = engine.CreateObject("Parent");
    SceneObject* target = engine.CreateObject("Target");
    target->SetParent(parent);
    auto* box = target->AddComponent<BoxCollider>();
    const Ray ray{{0, 0, -10}, {0, 0, 1}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    parent->transform().localPosition = {3, 0, 0};  // the parent moves: the child with it
    EXPECT_FALSE(Physics::Raycast(engine, ray, hit));
    target->transform().localPosition = {-3, 0, 2};
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
    box->size = {1, 1, 3};
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_NEAR(hit.distance, 10.5f, 1e-4f);
    target->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(engine, ray, hit));
    target->SetActive(true);
    engine.DestroyImmediate(target);
    EXPECT_FALSE(Physics::Raycast(engine, ray, hit));
}

}  // namespace
