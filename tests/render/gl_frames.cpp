// What the GL backend draws, read back from a headless window: models placed on cards, the held
// content's camera over the camera picture, the UI on top, and captures that equal the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Light.h"
#include "engine/render/Png.h"
#include "engine/render/UiDrawList.h"
#include "platform/gl/GlBackend.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// Whether p lies inside the convex quad a-b-c-d (either winding).
bool InsideQuad(Vec2 p, const Vec2 (&q)[4]) {
    // Holds the side of the first edge line that p is not exactly on, with 0 meaning none so far.
    // Taking the side from p rather than fixing it in advance is what lets either winding work.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        // The sign of this cross product is the side of edge a-b on which p lies: for an edge from
        // (0,0) to (10,0), p = (5,2) gives 10 * 2 - 0 * 5 = 20 and p = (5,-2) gives -20.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A point on an edge's line has no side, so it neither sets nor contradicts the sign.
        // Points on the border therefore count as inside.
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

struct GlFrames : HeadlessScreen {};

// The card's corners go through the same camera that drew the model, so the expected area follows
// the card's pose and needs no fixed pixel positions. Every pixel in the model's colour must then
// fall inside that quad.
TEST_F(GlFrames, AModelOnACardDrawsInsideTheCardsOutline) {
    Open(320, 480);
    Camera* camera = AddCamera("ARCamera");
    camera->backgroundColor = {0, 0, 0, 1};
    camera->fieldOfView = 50;
    // A card 0.2 wide and 0.3 high lying tilted in front of the camera; its face points along its +y.
    SceneObject* card = engine->CreateObject("Card");
    card->transform().localPosition = {0.05f, -0.05f, 0.8f};
    card->transform().SetLocalEulerAngles({-60, 25, 0});
    // As a child of the card the cube sits in the card's space: 0.08 high and centred at y = 0.04,
    // it reaches from the card's face at y = 0 up to 0.08.
    AddCube("Model", {0, 0.04f, 0}, 0.08f, {1, 0.5f, 0, 1}, card);
    engine->Frame();
    ImageRGBA screen = Screen();

    const float halfW = 0.1f, halfH = 0.15f;
    Vec2 outline[4];
    // The corners lie in the card's x-z plane, since its face points along y, and go round it in
    // order. InsideQuad joins neighbours into edges, so a crossed order would make a bow tie and
    // reject points that are inside.
    const Vec3 corners[4] = {{-halfW, 0, halfH}, {halfW, 0, halfH}, {halfW, 0, -halfH}, {-halfW, 0, -halfH}};
    for (int i = 0; i < 4; ++i) {
        Vec3 s = camera->WorldToScreenPoint(card->transform().TransformPoint(corners[i]));
        outline[i] = {s.x, s.y};
    }
    int modelPixels = 0, outside = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (Near(At(screen, x, y), 255, 128, 0, 10)) {
                ++modelPixels;
                // Adding 0.5 tests the pixel's centre, not its corner.
                if (!InsideQuad({x + 0.5f, y + 0.5f}, outline)) ++outside;
            }
    // Without a minimum the next check would also pass on a picture in which no model was drawn,
    // as zero pixels are then outside.
    EXPECT_GT(modelPixels, 400);
    EXPECT_EQ(outside, 0);
    Vec3 centre = camera->WorldToScreenPoint(card->transform().TransformPoint({0, 0.04f, 0}));
    EXPECT_TRUE(Near(At(screen, int(centre.x), int(centre.y)), 255, 128, 0, 10));
}

// The two cameras split the scene by layer: the first draws all but layer 11 and the second only
// layer 11. The three readings sit at points where each of the held model, the picture and the UI
// has to be the topmost thing.
TEST_F(GlFrames, HeldContentDrawsOverTheCameraPictureAndTheUiOverBoth) {
    Open(200, 300);
    auto background = std::make_shared<Texture>(4, 3);
    // Every texel gets the same colour, four bytes each, so the reading below does not depend on
    // how the 4x3 picture is scaled or cropped to a 200x300 screen.
    for (std::size_t i = 0; i < background->pixels.size(); i += 4) {
        background->pixels[i] = 20;
        background->pixels[i + 1] = 200;
        background->pixels[i + 2] = 40;
        background->pixels[i + 3] = 255;
    }
    Camera* ar = AddCamera("ARCamera");
    ar->cullingMask = ~(1 << 11);
    ar->backgroundTexture = background;
    Camera* held = AddCamera("HeldCamera");
    held->cullingMask = 1 << 11;
    // Clearing depth alone keeps the first camera's colours on screen but forgets its distances.
    // Both cubes are centred on x = 0, y = 0, so with the old depth kept the red one at z = 2
    // would win the centre pixel.
    held->clearFlags = CameraClearFlags::Depth;
    held->depth = 1;
    // The card's model stands nearer than the held one, yet the held one is drawn over it.
    AddCube("Card model", {0, 0, 2}, 0.4f, {1, 0, 0, 1});
    AddCube("Held model", {0, 0, 4}, 0.5f, {0, 0, 1, 1}, nullptr, 11);
    renderer().SetUiPainter([](Engine&, int, int, UiDrawList& list) {
        list.vertices = {{{0, 0}, {0, 0}, {1, 1, 1, 1}},
                         {{20, 0}, {0, 0}, {1, 1, 1, 1}},
                         {{20, 20}, {0, 0}, {1, 1, 1, 1}},
                         {{0, 20}, {0, 0}, {1, 1, 1, 1}}};
        list.indices = {0, 1, 2, 0, 2, 3};
        // The command draws six indices from index 0, the two triangles of the square. It has no
        // texture, so the white comes from the vertex colours, and its empty clip rectangle cuts
        // nothing away.
        list.commands = {UiDrawCommand{nullptr, {}, 0, 6}};
    });
    engine->Frame();
    ImageRGBA screen = Screen();
    EXPECT_TRUE(Near(At(screen, 100, 150), 0, 0, 255)) << "the held model";
    EXPECT_TRUE(Near(At(screen, 190, 290), 20, 200, 40)) << "the camera picture";
    EXPECT_TRUE(Near(At(screen, 10, 10), 255, 255, 255)) << "the UI";
    EXPECT_EQ(renderer().backend()->drawCalls(), 4);  // background, two cubes, one UI command
}

// The capture callback, a later read of the screen and a PNG written and read back must all give
// the same bytes. The comparisons allow no tolerance, so the colours are ones that 8 bits hold
// exactly.
TEST_F(GlFrames, ACaptureIsWhatWasDrawnAndSurvivesAPng) {
    Open(64, 48);
    Camera* camera = AddCamera("Camera");
    camera->backgroundColor = {0, 0, 1, 1};
    renderer().SetUiPainter([](Engine&, int w, int, UiDrawList& list) {
        list.Clear();
        // A red bar at x 8..24 clipped to rows 10..20, and one texel of a 2x1 texture across the rest.
        float fw = float(w);
        // The bar's corners run the full height, 0 to 48, so only the clip can shorten it. The
        // second quad has u = 0.25 at all its corners, the centre of the left of two texels (0.5 /
        // 2), so the whole quad takes that one colour.
        list.vertices = {{{8, 0}, {0, 0}, {1, 0, 0, 1}},          {{24, 0}, {0, 0}, {1, 0, 0, 1}},
                         {{24, 48}, {0, 0}, {1, 0, 0, 1}},        {{8, 48}, {0, 0}, {1, 0, 0, 1}},
                         {{40, 30}, {0.25f, 0.5f}, {1, 1, 1, 1}}, {{fw, 30}, {0.25f, 0.5f}, {1, 1, 1, 1}},
                         {{fw, 40}, {0.25f, 0.5f}, {1, 1, 1, 1}}, {{40, 40}, {0.25f, 0.5f}, {1, 1, 1, 1}}};
        list.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        // Built on the first paint and kept, so that later paints hand over the same texture
        // object instead of a new one.
        static auto texture = [] {
            auto t = std::make_shared<Texture>(2, 1);
            t->pixels = {250, 250, 0, 255, 0, 0, 0, 255};
            t->smooth = false;
            return t;
        }();
        // The clip reads x, y, width, height: {0, 10, 64, 10} lets rows 10 to 19 through. The last
        // two numbers are the first index and the count, so the second command takes indices 6 to
        // 11.
        list.commands = {UiDrawCommand{nullptr, {0, 10, 64, 10}, 0, 6}, UiDrawCommand{texture, {}, 6, 6}};
    });
    ImageRGBA captured;
    // The callback fills a local by reference, so the frame that calls it has to run while that
    // local is alive.
    renderer().CaptureAtEndOfFrame([&](const ImageRGBA& image) { captured = image; });
    engine->Frame();
    ASSERT_EQ(captured.width, 64);
    ASSERT_EQ(captured.height, 48);
    EXPECT_TRUE(Near(At(captured, 16, 15), 255, 0, 0, 0));
    EXPECT_TRUE(Near(At(captured, 16, 25), 0, 0, 255, 0)) << "outside the clip";
    // One pixel left of the bar, which starts at x = 8, still shows the background.
    EXPECT_TRUE(Near(At(captured, 7, 15), 0, 0, 255, 0));
    EXPECT_TRUE(Near(At(captured, 50, 35), 250, 250, 0, 0)) << "the texture's left texel";
    ImageRGBA later = Screen();
    EXPECT_EQ(later.pixels, captured.pixels);

    testsupport::TempDir dir;
    auto file = dir.path / "shot.png";
    ASSERT_TRUE(WritePng(file, captured));
    auto read = ReadPng(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels, captured.pixels);
}

// The first frame is drawn at 100x100 so that the change of size meets a renderer already set up
// for the old one. The painter must be told the new size, and the read-back must have it too.
TEST_F(GlFrames, AResizedScreenDrawsAtItsNewSize) {
    Open(100, 100);
    AddCamera("Camera")->backgroundColor = {1, 1, 0, 1};
    int paintedWidth = 0, paintedHeight = 0;
    renderer().SetUiPainter([&](Engine&, int w, int h, UiDrawList&) {
        paintedWidth = w;
        paintedHeight = h;
    });
    engine->Frame();
    engine->screen().SetResolution(150, 80, false);
    engine->Frame();
    EXPECT_EQ(paintedWidth, 150);
    EXPECT_EQ(paintedHeight, 80);
    ImageRGBA screen = Screen();
    EXPECT_EQ(screen.width, 150);
    EXPECT_EQ(screen.height, 80);
    // The last pixel of the new size; its x of 149 lies beyond the old width of 100.
    EXPECT_TRUE(Near(At(screen, 149, 79), 255, 255, 0, 0));
}

TEST_F(GlFrames, ASteadyFrameReusesItsUploads) {
    Open(64, 64);
    AddCamera("Camera");
    for (int i = 0; i < 3; ++i) AddCube("Cube", {float(i) - 1, 0, 5}, 0.5f, {1, 1, 1, 1});
    engine->Frame();
    // The count of cached meshes belongs to the GL backend alone, hence the cast from the general
    // one; a null result means that another backend is running.
    auto* gl = dynamic_cast<platform::GlBackend*>(renderer().backend());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->cachedMeshes(), 1u);  // three renderers of one shape
    // More frames over the unchanged scene must leave the count at one, so the cached mesh is
    // found again and not added anew.
    engine->RunFor(0.2);
    EXPECT_EQ(gl->cachedMeshes(), 1u);
}

}  // namespace

namespace {

struct Materials : HeadlessScreen {};

TEST_F(Materials, ColourTextureFadeEmissionAndLight) {
    Open(500, 100);
    Camera* camera = AddCamera("Camera", {0, 0, -5});
    camera->backgroundColor = {0, 0, 1, 1};
    camera->fieldOfView = 20;
    // Hands back the renderer's own material, so what is set on it afterwards shows in the next
    // frame without being assigned again.
    auto cube = [&](const char* name, float x) {
        MeshRenderer* r = AddCube(name, {x, 0, 0}, 0.3f, {1, 1, 1, 1});
        return &r->material();
    };
    Material* red = cube("Unlit red", -0.7f);
    red->color = {1, 0, 0, 1};
    Material* fade = cube("Faded white", -0.35f);
    fade->color = {1, 1, 1, 0.5f};
    // The cube's colour stays white, so multiplying it by the green texel leaves pure green.
    Material* textured = cube("Textured", 0);
    auto green = std::make_shared<Texture>(1, 1);
    green->pixels = {0, 255, 0, 255};
    textured->SetTexture("_MainTex", green);
    Material* glowing = cube("Emissive", 0.35f);
    glowing->lit = true;
    // With a black colour the lamp and the ambient light add nothing, so any yellow read back can
    // only be the emission.
    glowing->color = {0, 0, 0, 1};
    glowing->SetColor("_EmissionColor", {1, 1, 0, 1});
    glowing->EnableKeyword("_EMISSION");
    Material* lit = cube("Lit grey", 0.7f);
    lit->lit = true;
    lit->color = {0.5f, 0.5f, 0.5f, 1};
    SceneObject* sun = engine->CreateObject("Light");
    auto* light = sun->AddComponent<Light>();
    light->color = {1, 1, 1, 1};
    light->ambient = {0.2f, 0.2f, 0.2f, 1};
    // Shining along +z, from behind the camera onto the cubes' faces.
    engine->Frame();
    ImageRGBA screen = Screen();
    // Captures the picture by reference: once screen is read again after the second frame, the
    // same helper samples the new picture.
    auto centre = [&](const char* name) {
        Vec3 s = camera->WorldToScreenPoint(engine->Find(name)->transform().position());
        return At(screen, int(s.x), int(s.y));
    };
    EXPECT_TRUE(Near(centre("Unlit red"), 255, 0, 0));
    EXPECT_TRUE(Near(centre("Faded white"), 128, 128, 255, 8)) << "half over the blue background";
    EXPECT_TRUE(Near(centre("Textured"), 0, 255, 0));
    EXPECT_TRUE(Near(centre("Emissive"), 255, 255, 0));
    EXPECT_TRUE(Near(centre("Lit grey"), 153, 153, 153, 8)) << "0.5 x (ambient 0.2 + light 1)";

    // Only the keyword is switched off while the emission colour stays set, so the cube must fall
    // back to its black base.
    glowing->DisableKeyword("_EMISSION");
    sun->transform().SetLocalEulerAngles({0, 180, 0});  // now from behind the cubes: ambient alone
    engine->Frame();
    screen = Screen();
    EXPECT_TRUE(Near(centre("Emissive"), 0, 0, 0));
    // Ambient alone gives 0.5 x 0.2 = 0.1, which is 25.5 of 255.
    EXPECT_TRUE(Near(centre("Lit grey"), 26, 26, 26, 6));
}

}  // namespace

namespace {

struct BrokenData : HeadlessScreen {};

TEST_F(BrokenData, AMeshWithABadIndexIsToldOnceAndSkipped) {
    Open(64, 64);
    AddCamera("Camera", {0, 0, -3})->backgroundColor = {0, 0, 0, 1};
    // Copies the built-in cube, so that spoiling an index below does not touch the shape that
    // other renderers share.
    auto broken = std::make_shared<ModelData>(*BuiltinMesh(BuiltinShape::Cube));
    broken->name = "Broken";
    broken->meshes[0].primitives[0].indices.back() = 9999;
    auto* r = engine->CreateObject("Broken")->AddComponent<MeshRenderer>();
    r->model = broken;
    r->mesh = 0;
    // A texture whose pixels do not fill its size draws as plain white.
    MeshRenderer* shortTexture = AddCube("Short texture", {0, 0, 0}, 0.5f, {1, 1, 1, 1});
    // An 8x8 texture needs 8 * 8 * 4 = 256 bytes and gets 10. They are all zero, so a white cube
    // shows that none of them was used.
    auto texture = std::make_shared<Texture>();
    texture->width = 8;
    texture->height = 8;
    texture->pixels.assign(10, 0);
    shortTexture->material().mainTexture = texture;
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](const LogEntry& e) {
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    });
    engine->RunFor(0.1);
    // The sink writes into the local errors by reference, so it has to be taken off before that
    // vector goes away.
    Log::RemoveSink(sink);
    // Just one error for the whole run: the bad mesh is not reported again, and the short texture
    // logs nothing at this level.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("model Broken has an index beyond its vertices"), std::string::npos) << errors[0];
    EXPECT_TRUE(Near(At(Screen(), 32, 32), 255, 255, 255));
}

}  // namespace
