// Cameras' projection math and what the renderer collects each frame, without a GPU.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// rect is the viewport as fractions of the screen: x, y, width, height. On the 540x960 screen used
// below, {0.5, 0.25, 0.5, 0.5} covers x from 270 to 540 and y from 240 to 720, and its point (300,
// 300) lies inside.
struct CameraCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec4 rect;
    Vec2 screenPoint;
};

// Sends a pixel out as a ray, takes points along it and projects them back: each must land on the
// pixel it started from, whatever the pose, field of view or viewport.
TEST(RenderCamera, ScreenPointsAndRaysAreInverse) {
    const CameraCase cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}, {270, 480}},
        {"corner", {0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}, {0, 0}},
        {"moved and turned", {1, 2, -3}, {20, 45, 10}, 40, {0, 0, 1, 1}, {100, 800}},
        {"wide viewport half", {0, 1, 0}, {0, 180, 0}, 90, {0.5f, 0.25f, 0.5f, 0.5f}, {300, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.screen().SetResolution(540, 960, false);
        SceneObject* o = e.CreateObject("Camera");
        o->transform().localPosition = c.position;
        o->transform().SetLocalEulerAngles(c.euler);
        auto* cam = o->AddComponent<Camera>();
        cam->fieldOfView = c.fov;
        cam->rect = c.rect;
        // Asked for only after pose, field of view and rect are set, since all three shape the
        // ray.
        Ray ray = cam->ScreenPointToRay(c.screenPoint);
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
        // One pixel stands for a whole line in the world, so near and far points on the ray must
        // give the same x and y.
        for (float d : {0.5f, 3.0f, 40.0f}) {
            Vec3 s = cam->WorldToScreenPoint(ray.GetPoint(d));
            EXPECT_NEAR(s.x, c.screenPoint.x, 0.02);
            EXPECT_NEAR(s.y, c.screenPoint.y, 0.02);
            // The depth passed back is s.z, not d. Depth is measured along the view direction:
            // ProjectsKnownPoints gets 1 for the point (0, 1, 1), although it is about 1.41 from
            // the camera.
            Vec3 back = cam->ScreenToWorldPoint({c.screenPoint.x, c.screenPoint.y, s.z});
            EXPECT_NEAR(glm::length(back - ray.GetPoint(d)), 0, 1e-3);
        }
    }
}

TEST(RenderCamera, ProjectsKnownPoints) {
    Engine e;
    e.screen().SetResolution(800, 600, false);
    auto* cam = e.CreateObject("Camera")->AddComponent<Camera>();
    cam->fieldOfView = 90;  // tan(45°) = 1: at z = 1 the screen's top edge is y = 1
    Vec3 top = cam->WorldToScreenPoint({0, 1, 1});
    EXPECT_NEAR(top.x, 400, 1e-3);
    EXPECT_NEAR(top.y, 0, 1e-3);  // y up in the world is up on the screen
    EXPECT_NEAR(top.z, 1, 1e-5);
    // The screen is 800/600 = 4/3 as wide as it is high, so at z = 1 its right edge is x = 4/3.
    Vec3 right = cam->WorldToScreenPoint({4.0f / 3.0f, 0, 1});
    EXPECT_NEAR(right.x, 800, 1e-2);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -2}).z, 0);  // behind
}

TEST(RenderMeshes, BuiltinShapesFaceOutwards) {
    for (BuiltinShape shape : {BuiltinShape::Cube, BuiltinShape::Quad, BuiltinShape::Sphere}) {
        auto model = BuiltinMesh(shape);
        ASSERT_EQ(model->meshes.size(), 1u);
        const MeshPrimitive& p = model->meshes[0].primitives.at(0);
        ASSERT_FALSE(p.indices.empty());
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            Vec3 a = p.positions[p.indices[i]], b = p.positions[p.indices[i + 1]],
                 c = p.positions[p.indices[i + 2]];
            // Clockwise seen from the front: this cross product points out of the shape.
            Vec3 n = glm::cross(b - a, c - a);
            // The cube and the sphere surround the origin, so a triangle's centre already points
            // outwards. The quad is flat and has no inside, so its front is given as -z.
            Vec3 outward = shape == BuiltinShape::Quad ? Vec3{0, 0, -1} : (a + b + c) / 3.0f;
            // Strictly greater than 0, so a triangle without area fails too: its cross product is
            // zero.
            ASSERT_GT(glm::dot(n, outward), 0) << model->name << " triangle " << i / 3;
        }
    }
    // This compares pointers: looking a shape up by name must give the same shared model as the
    // enum value, not an equal copy. An unknown name gives null.
    EXPECT_EQ(BuiltinMesh("Sphere"), BuiltinMesh(BuiltinShape::Sphere));
    EXPECT_EQ(BuiltinMesh("Teapot"), nullptr);
}

// Adds a cube on the given layer and returns its renderer for further changes. An alpha below 1
// makes the cube blended; the default colour counts as opaque.
MeshRenderer* AddShape(Engine& e, const char* name, Vec3 position, int layer, Color color = {}) {
    SceneObject* o = e.CreateObject(name);
    o->transform().localPosition = position;
    o->SetLayer(layer);
    auto* r = o->AddComponent<MeshRenderer>();
    r->shape = "Cube";
    r->color = color;
    return r;
}

TEST(RenderFrames, CamerasByDepthSeeTheirLayersOpaqueFirstBlendedBackToFront) {
    Engine e;
    e.screen().SetResolution(320, 240, false);
    // Created before the AR camera although it must draw second, so creation order cannot produce
    // the expected passes; depth has to.
    SceneObject* heldObject = e.CreateObject("HeldCamera");
    auto* held = heldObject->AddComponent<Camera>();
    held->depth = 1;
    held->cullingMask = 1 << 11;
    held->clearFlags = CameraClearFlags::Depth;
    SceneObject* arObject = e.CreateObject("ARCamera");
    auto* ar = arObject->AddComponent<Camera>();
    // The complement of the held camera's mask, so each cube is seen by exactly one of the two
    // cameras.
    ar->cullingMask = ~(1 << 11);

    // The near pane is added before the far one, the reverse of the order blending needs, so the
    // expected order can only come from sorting by distance.
    AddShape(e, "Near glass", {0, 0, 2}, 0, {1, 1, 1, 0.5f});
    AddShape(e, "Far glass", {0, 0, 6}, 0, {1, 1, 1, 0.5f});
    AddShape(e, "Card model", {0, 0, 4}, 0);
    AddShape(e, "Held model", {0, 0, 1}, 11);
    auto* hidden = AddShape(e, "Switched off", {0, 0, 3}, 0);
    // If disabled renderers were collected, this cube would be a fourth item in the first pass.
    hidden->SetEnabled(false);

    auto& renderer = Renderer::Of(e);
    e.Frame();
    // Describes the frame just run, so it is read after Frame().
    const RenderFrame& f = renderer.lastFrame();
    ASSERT_EQ(f.passes.size(), 2u);
    EXPECT_EQ(f.width, 320);
    // The AR camera (depth 0) first with its three cubes: the opaque one, then far before near.
    const CameraPass& first = f.passes[0];
    // All passes share one items array, and each owns the run of itemCount entries from firstItem.
    // The count is asserted first so that the indexing below stays in range.
    ASSERT_EQ(first.itemCount, 3u);
    EXPECT_FALSE(f.items[first.firstItem].blend);
    EXPECT_NEAR(f.items[first.firstItem + 1].distance, 6, 1e-4);
    EXPECT_NEAR(f.items[first.firstItem + 2].distance, 2, 1e-4);
    // The held-content camera draws over it, keeping its picture.
    const CameraPass& second = f.passes[1];
    EXPECT_EQ(second.clear, CameraClearFlags::Depth);
    ASSERT_EQ(second.itemCount, 1u);
    EXPECT_NEAR(f.items[second.firstItem].distance, 1, 1e-4);
}

TEST(RenderFrames, MaterialsComeFromTheModelAndAreShared) {
    // A copy, because BuiltinMesh hands out one shared model, and the edits below would otherwise
    // show up wherever that cube is used.
    auto model = std::make_shared<ModelData>(*BuiltinMesh(BuiltinShape::Cube));
    model->materials.push_back(MaterialData{"Skin", {0.5f, 1, 1, 1}, 0, true, false, false});
    model->images.push_back(ImageRGBA{1, 1, {10, 20, 30, 255}});
    // Links the chain: the primitive uses material 0, whose texture index 0 is the picture pushed
    // above.
    model->meshes[0].primitives[0].material = 0;

    Engine e;
    auto* a = e.CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = e.CreateObject("B")->AddComponent<MeshRenderer>();
    a->model = b->model = model;
    a->mesh = b->mesh = 0;
    a->color = {1, 0.5f, 1, 1};
    Material& m = a->material();
    EXPECT_EQ(m.name, "Skin");
    EXPECT_FALSE(m.lit);
    ASSERT_NE(m.mainTexture, nullptr);
    // The picture is a single RGBA pixel, so byte 1 is its green value.
    EXPECT_EQ(m.mainTexture->pixels[1], 20);
    // Nothing has asked b for a material yet, so its list is filled explicitly before it is
    // indexed.
    b->EnsureMaterials();
    EXPECT_EQ(b->materials[0]->mainTexture, m.mainTexture);  // one texture per model picture

    m.SetColor("_Color", {1, 1, 1, 0.25f});
    m.EnableKeyword("_EMISSION");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.emissive());
}

}  // namespace

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/render/Png.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(RenderPng, TheWriterStoresPicturesOffTheMainThreadAndTellsFailuresThere) {
    testsupport::TempDir dir;
    ImageRGBA image{3, 2, {}};
    // Six opaque pixels for the 3x2 picture, with red rising from 0 to 200 so that swapped pixels
    // would show up.
    for (int i = 0; i < 6; ++i) image.pixels.insert(image.pixels.end(), {std::uint8_t(i * 40), 7, 200, 255});
    std::vector<std::string> errors;
    // The sink writes into a local list by reference, so it is removed before the list goes away.
    // The list has no lock, which fits failures being reported on the main thread.
    int sink = Log::AddSink([&](const LogEntry& e) {
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    });
    {
        PngWriter writer;
        for (int i = 0; i < 3; ++i) writer.Write(dir.path / (std::to_string(i) + ".png"), image);
        // Waits for the queued pictures; true means all of them were stored. The files may be read
        // back only after this.
        EXPECT_TRUE(writer.Flush());
        writer.Write(dir.path / "no-such-folder" / "x.png", image);
        // A picture without pixels counts as a failure and must leave no file behind.
        writer.Write(dir.path / "empty.png", ImageRGBA{});
        EXPECT_FALSE(writer.Flush());
    }
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 2u);
    // Errors arrive in the order of the writes, so the first one belongs to the missing folder.
    EXPECT_NE(errors[0].find("no-such-folder"), std::string::npos) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path / "empty.png"));
    for (int i = 0; i < 3; ++i) {
        auto read = ReadPng(dir.path / (std::to_string(i) + ".png"));
        ASSERT_TRUE(read);
        // PNG is lossless, so the bytes must match exactly.
        EXPECT_EQ(read->pixels, image.pixels);
    }
    EXPECT_FALSE(ReadPng(dir.path / "missing.png"));
}

}  // namespace
