// Particle systems: emission up to the maximum, ageing and dying, reading and writing the particles,
// and the world positions the renderer draws them at.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

TEST(Particles, EmitUpToTheMaximumAgeDieAndAreReadAndWrittenBack) {
    Engine engine;
    SceneObject* o = engine.CreateObject("Stars");
    o->transform().localPosition = {1, 0, 0};
    o->transform().localScale = {2, 2, 2};
    auto* stars = o->AddComponent<ParticleSystem>();
    stars->main.maxParticles = 5;
    stars->main.startLifetime = 0.1f;
    stars->Emit(3);
    stars->Emit(4);  // room for two more only
    EXPECT_EQ(stars->particleCount(), 5);

    std::vector<Particle> read;
    ASSERT_EQ(stars->GetParticles(read), 5);
    read[0].position = {0.5f, 0, 0};
    read.resize(8, read[0]);
    stars->SetParticles(read, 8);  // never beyond the maximum
    EXPECT_EQ(stars->particleCount(), 5);
    stars->SetParticles(read, 2);
    ASSERT_EQ(stars->particleCount(), 2);
    EXPECT_EQ(stars->WorldPosition(stars->particles()[0]), (Vec3{2, 0, 0}));  // local space: moved and scaled

    for (int i = 0; i < 6; ++i) engine.Frame(0.02f);
    EXPECT_EQ(stars->particleCount(), 0) << "0.1 s of life";

    stars->emissionRate = 100;  // while playing: two a frame of 0.02 s
    stars->main.startLifetime = 10;
    engine.Frame(0.02f);
    EXPECT_EQ(stars->particleCount(), 2);
    stars->Stop();
    engine.Frame(0.02f);
    EXPECT_EQ(stars->particleCount(), 2);
}

}  // namespace
