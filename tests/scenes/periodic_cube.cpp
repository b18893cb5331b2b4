// The periodic table's element cube and atom: the cube dressed from its record, the two views and
// their resets, pinching the atom within its limits, and the atom's numbers as localisation tokens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "scenes/PeriodicCube.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

// Builds periodic-table scenes by hand for the tests below. A new fixture object, and so a new
// engine, is made for each test, so scene objects do not carry over from one test to the next.
// Localisation tokens belong to a shared instance instead and need their own cleaning up.
struct PeriodicCube : ::testing::Test {
    Engine engine;
    // Runs again before each test, so both registrations have to tolerate being repeated in one
    // process.
    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
    // The tokens outlive the fixture's engine; without the reset, numbers set by one atom would
    // still be there for a later test.
    void TearDown() override { platform::Localization::Reset(); }

    // The cube template: a renderer with three materials and six children (five texts and a picture).
    SceneObject* CubeTemplate(int texts = 5) {
        SceneObject* cube = engine.CreateObject("CubeTemplate");
        auto* r = cube->AddComponent<MeshRenderer>();
        r->shape = "Cube";
        // Each slot gets a material of its own, so the three colours can differ. The slots are
        // read by position: 0 is the outer colour, 1 the edge, 2 the faces.
        for (int i = 0; i < 3; ++i) r->materials.push_back(std::make_shared<Material>());
        // The texts are made before the picture because children are addressed by index. With 5
        // texts the picture is child 5; with 2 it moves up to child 2, where a text is expected.
        for (int i = 0; i < texts; ++i)
            engine.CreateObject("Text" + std::to_string(i), cube)->AddComponent<Text>();
        engine.CreateObject("Structure", cube)->AddComponent<MeshRenderer>()->shape = "Quad";
        // The template itself stays hidden, so a copy has to be switched on by whoever makes it.
        cube->SetActive(false);
        return cube;
    }

    // Two views under one holder: the cube (the holder's first child), the atom, and their panels.
    struct Views {
        SceneObject* holder;
        SceneObject *cube, *atom, *cubeInfo, *atomInfo, *canvas;
        NormalMode_RotObject* rot;
        NormalMode_RotAtomic* atomic;
    };
    Views MakeViews() {
        Views v;
        v.holder = engine.CreateObject("Holder");
        // Keep the cube ahead of the atom: the switching component is given references to the atom
        // and the panels but none to the cube, which is known by its place as first child.
        v.cube = engine.CreateObject("Cube", v.holder);
        v.atom = engine.CreateObject("Atom", v.holder);
        v.cubeInfo = engine.CreateObject("CubeInfo");
        v.atomInfo = engine.CreateObject("AtomInfo");
        v.canvas = engine.CreateObject("WorldCanvas");
        v.rot = v.holder->AddComponent<NormalMode_RotObject>();
        v.rot->Atomic.Reset(v.atom);
        v.rot->CubeInfo.Reset(v.cubeInfo);
        v.rot->AtomInfo.Reset(v.atomInfo);
        v.rot->WorldCanvas.Reset(v.canvas);
        v.atomic = v.atom->AddComponent<NormalMode_RotAtomic>();
        // The two components refer to each other: the holder's knows the atom, and the atom's
        // knows the holder's.
        v.atomic->Cube.Reset(v.rot);
        v.atomic->zoomOutMin = 0.3f;
        v.atomic->zoomOutMax = 2.0f;
        // Atom and atom panel start hidden, the cube and its panel shown, which is the state that
        // isOpen == false stands for.
        v.atom->SetActive(false);
        v.atomInfo->SetActive(false);
        return v;
    }
};

TEST_F(PeriodicCube, TheCubeIsDressedFromItsElementRecord) {
    SceneObject* source = CubeTemplate();
    SceneObject* cell = engine.CreateObject("Lithium");
    // The cell is kept inactive while its fields are filled in. The checks follow SetActive(true)
    // without a frame in between, so the cube has to be made during activation, from a complete
    // record.
    cell->SetActive(false);
    // The turned cell shows that the copy's rotation is relative to it: a copy left unturned in
    // the world would have a local rotation of -45 degrees, not identity.
    cell->transform().SetLocalEulerAngles({0, 45, 0});
    auto* g = cell->AddComponent<GeneratePeriodicCube>();
    g->cubeToInstantiate.Reset(source);
    g->position = {0, 0.5f, 0};
    g->scale = {2, 2, 2};
    // The record lists its colours as edge, faces, outer, which is not the order of the material
    // slots: the red given last goes to slot 0, and also colours the fifth text.
    g->elementsPreset = {"Lithium",
                         "2, 1",
                         "Li",
                         "3",
                         "Alkali metal",
                         nullptr,
                         Color{0.1f, 0.1f, 0.1f, 1},
                         Color{0.9f, 0.9f, 0.9f, 1},
                         Color{0.9f, 0.3f, 0.3f, 1}};
    cell->SetActive(true);

    ASSERT_EQ(cell->childCount(), 1u);
    SceneObject* cube = cell->GetChild(0);
    EXPECT_TRUE(cube->activeSelf());
    EXPECT_EQ(cube->transform().localPosition, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(cube->transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(cube->transform().localRotation, QuatIdentity());
    auto* r = cube->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->materials[0]->color, (Color{0.9f, 0.3f, 0.3f, 1})) << "outer";
    EXPECT_EQ(r->materials[1]->color, (Color{0.1f, 0.1f, 0.1f, 1})) << "edge";
    EXPECT_EQ(r->materials[2]->color, (Color{0.9f, 0.9f, 0.9f, 1})) << "faces";
    EXPECT_EQ(source->GetComponent<MeshRenderer>()->materials[0]->color, Color{})
        << "the template keeps its own";
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) texts.push_back(cube->GetChild(i)->GetComponent<Text>()->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Lithium", "2, 1", "Li", "3", "Alkali metal"}));
    EXPECT_EQ(cube->GetChild(4)->GetComponent<Text>()->color, (Color{0.9f, 0.3f, 0.3f, 1}));

    // A template missing its texts and picture is dressed as far as it goes, and says what is missing.
    auto from = Log::NextSequence();
    SceneObject* other = engine.CreateObject("Helium");
    other->SetActive(false);
    auto* h = other->AddComponent<GeneratePeriodicCube>();
    // Two texts make the picture child 2, which has a renderer but no Text, hence the message
    // about child 2.
    h->cubeToInstantiate.Reset(CubeTemplate(2));
    other->SetActive(true);
    EXPECT_TRUE(Log::Contains("child 2 has no text", from));
}

TEST_F(PeriodicCube, EachSwitchShowsOneViewAndPutsBothBackUnturned) {
    Views v = MakeViews();
    engine.Frame();
    // Atom and holder are both turned and scaled away from their reset poses, so that each of the
    // two resets leaves a visible trace.
    v.atom->transform().SetLocalEulerAngles({30, 60, 0});
    v.atom->transform().localScale = {1.7f, 1.7f, 1.7f};
    v.holder->transform().SetLocalEulerAngles({0, 90, 0});
    v.holder->transform().localScale = {3, 3, 3};

    v.rot->OpenOrCloseInfo();  // to the atom
    EXPECT_TRUE(v.rot->isOpen);
    EXPECT_FALSE(v.cube->activeSelf());
    EXPECT_TRUE(v.atom->activeSelf());
    EXPECT_FALSE(v.cubeInfo->activeSelf());
    EXPECT_TRUE(v.atomInfo->activeSelf());
    EXPECT_EQ(v.atom->transform().localRotation, QuatIdentity());
    // The atom goes back to half size while the holder goes back to 1.
    EXPECT_EQ(v.atom->transform().localScale, (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(v.holder->transform().localRotation, QuatIdentity()) << "the cube's reset acts on its parent";
    EXPECT_EQ(v.holder->transform().localScale, (Vec3{1, 1, 1}));

    v.rot->OpenOrCloseInfo();  // back to the cube
    EXPECT_FALSE(v.rot->isOpen);
    EXPECT_TRUE(v.cube->activeSelf());
    EXPECT_FALSE(v.atom->activeSelf());
    EXPECT_TRUE(v.cubeInfo->activeSelf());
    EXPECT_FALSE(v.atomInfo->activeSelf());

    // With the atom open and the canvas hidden, all five objects are in the state opposite to the
    // one ResetOriginPose should leave, so none of the checks below can pass by default.
    v.rot->OpenOrCloseInfo();
    v.canvas->SetActive(false);
    v.rot->ResetOriginPose();  // from the atom view: the cube, its panel and the world canvas
    EXPECT_FALSE(v.rot->isOpen);
    EXPECT_TRUE(v.cube->activeSelf());
    EXPECT_TRUE(v.cubeInfo->activeSelf());
    EXPECT_TRUE(v.canvas->activeSelf());
    EXPECT_FALSE(v.atom->activeSelf());
    EXPECT_FALSE(v.atomInfo->activeSelf());
}

// The scale changes by 0.01 for each pixel the distance between two fingers grows. The earlier
// distance comes from position minus deltaPosition: fingers at 250 and 450 that moved by -50 and
// 50 were at 300 and 400, so 100 apart became 200 and 0.5 becomes 1.5.
TEST_F(PeriodicCube, PinchingScalesTheAtomByTheFingersSpreadWithinItsLimits) {
    Views v = MakeViews();
    v.rot->OpenOrCloseInfo();
    engine.input().multiTouchEnabled = true;
    // The second, empty frame lifts the fingers so the next case starts without touches; the
    // results are read after it, so the scale must also survive the release.
    auto pinch = [&](std::vector<Touch> touches) {
        engine.input().QueueTouches(std::move(touches));
        engine.Frame();
        engine.input().QueueTouches({});
        engine.Frame();
    };
    // The fingers share one height, so their distance is just the difference in x.
    auto finger = [](int id, float x, float dx) {
        Touch t;
        t.fingerId = id;
        t.position = {x, 500};
        t.deltaPosition = {dx, 0};
        t.phase = TouchPhase::Moved;
        return t;
    };
    struct Case {
        const char* what;
        float startScale;
        std::vector<Touch> touches;
        float scale;
    };
    const Case cases[] = {
        {"the scale starts at 0 and is clamped into the range first",
         0,
         {finger(0, 300, 0), finger(1, 400, 0)},
         0.3f},
        {"spreading by 100 pixels adds 1", 0.5f, {finger(0, 250, -50), finger(1, 450, 50)}, 1.5f},
        {"closing by 40 pixels takes 0.4", 1.0f, {finger(0, 320, 20), finger(1, 380, -20)}, 0.6f},
        {"never above the largest", 1.5f, {finger(0, 100, -200), finger(1, 700, 200)}, 2.0f},
        {"three fingers do nothing",
         1.0f,
         {finger(0, 100, -50), finger(1, 700, 50), finger(2, 400, 10)},
         1.0f},
    };
    for (const Case& c : cases) {
        // The component's number and the transform are both set to the starting value, so no case
        // builds on the one before. In the fourth case the distance goes from 200 to 600, which
        // would give 5.5 before the limit of 2.
        v.atomic->ReScale(c.startScale);
        v.atom->transform().localScale = {c.startScale, c.startScale, c.startScale};
        pinch(c.touches);
        EXPECT_NEAR(v.atomic->scale, c.scale, 1e-4f) << c.what;
        EXPECT_NEAR(v.atom->transform().localScale.x, c.scale, 1e-4f) << c.what;
    }
}

TEST_F(PeriodicCube, APointerPressedOnTheAtomTurnsItUntilReleased) {
    Views v = MakeViews();
    v.rot->OpenOrCloseInfo();
    // Placed away from the origin, so a turn about any point but its own centre would move it and
    // fail the position check.
    v.atom->transform().localPosition = {0, 0, 3};
    auto pointer = [&](Vec2 at, bool down) {
        engine.input().QueuePointer(at, down);
        engine.Frame();
    };
    // A frame with the pointer already down gives the next movement its starting point, so the
    // following step measures 10 pixels and not the distance from some earlier position.
    pointer({100, 100}, true);
    PointerEvent press;
    press.fingerId = -1;
    v.atomic->OnPointerDown(press);
    pointer({110, 100}, true);  // 10 pixels right: "Mouse X" 1, so -20 degrees about the vertical
    Vec3 f = v.atom->transform().forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, -20, 0.01f);
    EXPECT_NEAR(v.atom->transform().position().z, 3, 1e-4f) << "it turns where it stands";
    pointer({110, 95}, true);  // 5 pixels up: "Mouse Y" 0.5, so +10 degrees about the world's right
    // The earlier turn about the vertical leaves up at (0, 1, 0), so tipping about the world's
    // right gives sin 10°, about 0.174. Tipping about the atom's own right would give about 0.163,
    // outside the tolerance.
    EXPECT_NEAR(v.atom->transform().up().z, std::sin(10 * 3.14159265f / 180), 1e-3f);  // the top tips away

    v.atomic->OnPointerUp(press);
    Quat held = v.atom->transform().localRotation;
    // The pointer is still down and moves 190 pixels right, so it is OnPointerUp that ends the
    // turning, not the state of the button.
    pointer({300, 300}, true);
    EXPECT_EQ(v.atom->transform().localRotation, held) << "released: no more turning";
}

TEST_F(PeriodicCube, TheLastAtomEnabledGivesThePanelItsNumbers) {
    auto& loc = platform::Localization::Instance();
    // The numbers come in the order proton, neutron, electron, valence, shell. The object is
    // inactive while they are set, so enabling it publishes the finished values.
    auto atom = [&](const char* name, std::vector<int> n) {
        SceneObject* o = engine.CreateObject(name);
        o->SetActive(false);
        auto* info = o->AddComponent<NormalMode_AtomInfo>();
        info->protonNum = n[0];
        info->neutronNum = n[1];
        info->electronNum = n[2];
        info->valenceNum = n[3];
        info->shellNum = n[4];
        return o;
    };
    // Lithium's 4 neutrons differ from its 3 protons, so mixing up those two tokens would show.
    SceneObject* lithium = atom("Lithium", {3, 4, 3, 1, 2});
    SceneObject* neon = atom("Neon", {10, 10, 10, 8, 2});
    lithium->SetActive(true);
    EXPECT_EQ(loc.GetToken("NEUTRON"), "4");
    neon->SetActive(true);
    lithium->SetActive(false);  // disabling leaves the tokens as they are
    EXPECT_EQ(loc.ApplyTokens("{[PROTON]} {[NEUTRON]} {[ELECTRON]} {[VALENCE]} {[SHELL]}"), "10 10 10 8 2");
    // Enabling an atom a second time publishes again, replacing the other atom's numbers.
    lithium->SetActive(true);
    EXPECT_EQ(loc.ApplyTokens("{[PROTON]} {[VALENCE]}"), "3 1");
}

}  // namespace
