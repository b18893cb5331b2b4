// The GL backend's effects, read back from a headless window: the sky behind a camera that clears to
// it, an outline's rim around its mesh, particles as dots, and a renderer's extra material drawn over
// its mesh.
#include <gtest/gtest.h>

#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

struct Effects : HeadlessScreen {};

TEST_F(Effects, TheSkyFollowsTheCamerasTurnAndFallsBackToTheColourWithoutOne) {
    Open(200, 100);
    Camera* camera = AddCamera("Camera");
    camera->backgroundColor = {0, 0, 1, 1};
    camera->clearFlags = CameraClearFlags::Skybox;
    // A panorama whose left half (behind and to the left) is red and right half green: looking along
    // +z is the middle of the picture, where the halves meet; turned right the camera sees green.
    auto panorama = std::make_shared<Texture>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = panorama->pixels.data() + (y * 4 + x) * 4;
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    panorama->smooth = false;
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), 100, 50), 0, 0, 255)) << "no sky component: the background colour";

    auto* sky = camera->object().AddComponent<Skybox>();
    sky->material = std::make_shared<Material>("Galaxy");
    sky->material->mainTexture = panorama;
    camera->transform().SetLocalEulerAngles({0, 90, 0});
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), 100, 50), 0, 255, 0));
    camera->transform().SetLocalEulerAngles({0, -90, 0});
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), 100, 50), 255, 0, 0));

    sky->material->color = {0.5f, 0.5f, 0.5f, 1};  // the tint darkens the panorama
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), 100, 50), 128, 0, 0));
    camera->clearFlags = CameraClearFlags::SolidColor;
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), 100, 50), 0, 0, 255));
}

TEST_F(Effects, AnOutlineDrawsARimOfItsWidthAroundTheMeshOnly) {
    Open(200, 200);
    Camera* camera = AddCamera("Camera", {0, 0, -5});
    camera->backgroundColor = {0, 0, 0, 1};
    MeshRenderer* cube = AddCube("Cube", {0, 0, 0}, 1, {1, 0, 0, 1});
    auto* outline = cube->object().AddComponent<Outline>();
    outline->outlineColor = {0, 1, 0, 1};
    outline->outlineWidth = 6;
    engine->Frame();
    ImageRGBA screen = Screen();
    // The cube's right edge on the screen: the face at z = -0.5 spans x up to 0.5.
    const int edge = int(camera->WorldToScreenPoint({0.5f, 0, -0.5f}).x);
    EXPECT_TRUE(Near(At(screen, 100, 100), 255, 0, 0)) << "the rim stays off the mesh";
    EXPECT_TRUE(Near(At(screen, edge + 3, 100), 0, 255, 0));
    EXPECT_TRUE(Near(At(screen, edge + 10, 100), 0, 0, 0)) << "nothing beyond the width";

    outline->outlineWidth = 0;  // as a reset leaves it
    engine->Frame();
    EXPECT_TRUE(Near(At(Screen(), edge + 3, 100), 0, 0, 0));
}

TEST_F(Effects, ParticlesAreDotsWhereTheSystemPutsThemAndAnExtraMaterialDrawsOver) {
    Open(200, 100);
    Camera* camera = AddCamera("Camera", {0, 0, -5});
    camera->backgroundColor = {0, 0, 0, 1};
    SceneObject* galaxy = engine->CreateObject("Galaxy");
    galaxy->transform().localPosition = {1, 0, 0};
    auto* stars = galaxy->AddComponent<ParticleSystem>();
    stars->main.startColor = {1, 1, 0, 1};
    stars->main.startSize = 0.4f;
    stars->Emit(2);
    std::vector<Particle> all;
    ASSERT_EQ(stars->GetParticles(all), 2);
    all[1].position = {-2, 0, 0};  // in the system's space: x = -1 in the world
    stars->SetParticles(all, 2);

    MeshRenderer* cube = AddCube("Cube", {0, 0, 0}, 0.5f, {1, 0, 0, 1});
    auto overlay = std::make_shared<Material>("Overlay");
    overlay->lit = false;
    overlay->color = {1, 1, 1, 0.5f};
    cube->materials.push_back(overlay);
    engine->Frame();
    ImageRGBA screen = Screen();
    for (float x : {1.0f, -1.0f}) {
        Vec3 s = camera->WorldToScreenPoint({x, 0, 0});
        EXPECT_TRUE(Near(At(screen, int(s.x), int(s.y)), 255, 255, 0, 12)) << x;
    }
    EXPECT_TRUE(Near(At(screen, 100, 50), 255, 128, 128, 8)) << "half white over the red";
}

}  // namespace
