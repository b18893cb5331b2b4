// The small switches and builders of card content: the transformation grid's points, two objects shown
// in turn, spinning about an own axis, and the secondary source taking its clip back.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ui/UiSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scenes/AudioSwaps.h"
#include "scenes/Register.h"
#include "scenes/SpinObject.h"
#include "scenes/Toggles.h"
#include "scenes/TransformationGrid.h"

using namespace engine;

namespace {

// Each test gets its own fixture object and therefore its own engine, so objects made in one test
// never show up in another. Component types are registered in SetUp, before the test body adds any
// of them.
struct SmallComponents : ::testing::Test {
    Engine engine;
    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
};

// The grid is filled in while inactive and then switched on, so its setup finds the prefab and the
// resolution already set. No frame is run before the checks: the points must exist by the time
// SetActive(true) returns.
TEST_F(SmallComponents, TheTransformationGridPlacesAndColoursEveryPoint) {
    SceneObject* point = engine.CreateObject("Point");
    point->AddComponent<MeshRenderer>()->shape = "Sphere";
    point->SetActive(false);
    SceneObject* gridObject = engine.CreateObject("Grid");
    gridObject->SetActive(false);
    auto* grid = gridObject->AddComponent<TransformationGrid>();
    grid->prefab.Reset(point);
    grid->gridResolution = 3;
    gridObject->SetActive(true);
    // 3 * 3 * 3 = 27 points. With x innermost, the child index is x + 3y + 9z, so child 26 is (2,
    // 2, 2), and taking off the centre offset of (3 - 1) / 2 = 1 gives (1, 1, 1).
    ASSERT_EQ(gridObject->childCount(), 27u);
    SceneObject* first = gridObject->GetChild(0);
    SceneObject* last = gridObject->GetChild(26);
    EXPECT_EQ(first->transform().localPosition, (Vec3{-1, -1, -1}));
    EXPECT_EQ(last->transform().localPosition, (Vec3{1, 1, 1}));
    EXPECT_EQ(gridObject->GetChild(1)->transform().localPosition, (Vec3{0, -1, -1})) << "x innermost";
    EXPECT_EQ(gridObject->GetChild(9)->transform().localPosition, (Vec3{-1, -1, 0})) << "z outermost";
    // The template point was switched off, so this shows that the copies are made active rather
    // than inheriting its state.
    EXPECT_TRUE(last->activeSelf());
    // The last point has coordinate 2 of resolution 3, hence 2/3 per channel; whole-number
    // division would give 0.
    Color c = last->GetComponent<MeshRenderer>()->color;
    EXPECT_FLOAT_EQ(c.r, 2.0f / 3.0f) << "colours in floats, not whole numbers";
    EXPECT_FLOAT_EQ(c.b, 2.0f / 3.0f);

    grid->gridResolution = 2;  // an even resolution puts the points half a unit off the centre
    SceneObject* even = engine.CreateObject("Even");
    even->SetActive(false);
    auto* evenGrid = even->AddComponent<TransformationGrid>();
    evenGrid->prefab.Reset(point);
    evenGrid->gridResolution = 2;
    even->SetActive(true);
    // Here the offset is (2 - 1) / 2 = 0.5, so the first point lands at 0 - 0.5. Halving in whole
    // numbers would leave it at 0.
    EXPECT_EQ(even->GetChild(0)->transform().localPosition, (Vec3{-0.5f, -0.5f, -0.5f}));
}

TEST_F(SmallComponents, InterchangeShowsTheSecondObjectOnlyEveryOtherTime) {
    SceneObject* first = engine.CreateObject("First");
    SceneObject* second = engine.CreateObject("Second");
    SceneObject* swap = engine.CreateObject("Swap");
    auto* c = swap->AddComponent<InterchangeGameObject>();
    c->firstObject.Reset(first);
    c->secondObject.Reset(second);
    // One frame settles the starting state, first shown and second hidden, before any call to
    // Interchange.
    engine.Frame();
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    // The call acts on the flag as it stood and then flips it, so the first call changes nothing
    // visible and only the second call swaps the objects.
    c->Interchange();
    EXPECT_TRUE(first->activeSelf()) << "isChange was clear: the first stays";
    c->Interchange();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
}

TEST_F(SmallComponents, SpinObjectTurnsAboutItsOwnAxisOnceReleased) {
    SceneObject* o = engine.CreateObject("Top");
    o->transform().localPosition = {1, 2, 3};
    o->transform().SetLocalEulerAngles({90, 0, 0});  // its own up now points along world -z or +z
    auto* spin = o->AddComponent<SpinObject>();
    spin->speed = 90;
    spin->up = true;
    // Ten steps of 0.1 s at 90 degrees a second would make a quarter turn if the spin were not
    // waiting for a release.
    engine.RunFor(1.0, 0.1f);
    EXPECT_NEAR(o->transform().localEulerAngles().y, 0, 1e-3) << "still until released";
    // The handler is called directly with an empty event, so this test needs no camera, collider
    // or touch.
    spin->OnPointerUp({});
    Vec3 upBefore = o->transform().up();
    engine.RunFor(1.0, 0.1f);
    // With the 90 degree tilt, the object's up lies along world z. A quarter turn about world y
    // would carry it away, while a turn about the object's own up leaves it where it was.
    EXPECT_NEAR(glm::length(o->transform().up() - upBefore), 0, 1e-4) << "turning about its own up keeps it";
    EXPECT_NEAR(glm::length(o->transform().forward() - upBefore), 1.41421f, 1e-3);  // forward swept 90°
    EXPECT_EQ(o->transform().localPosition, (Vec3{1, 2, 3}));
}

TEST_F(SmallComponents, AFingerOnTheColliderPausesTheSpinUntilItLifts) {
    SceneObject* eye = engine.CreateObject("Camera");
    eye->AddComponent<Camera>();
    SceneObject* top = engine.CreateObject("Top");
    // Five units straight ahead of the camera, so a touch at the middle of the screen lands on the
    // sphere.
    top->transform().localPosition = {0, 0, 5};
    top->AddComponent<SphereCollider>();
    auto* spin = top->AddComponent<SpinObject>();
    spin->speed = 90;
    spin->up = true;
    const Vec2 centre{engine.screen().width / 2.0f, engine.screen().height / 2.0f};
    // One touch and one frame per call, so each phase is handled in a frame of its own and a tap
    // takes two calls.
    auto finger = [&](Vec2 at, TouchPhase phase) {
        Touch t;
        t.position = at;
        t.phase = phase;
        engine.input().QueueTouches({t});
        engine.Frame(0.1f);
    };
    finger(centre, TouchPhase::Began);
    finger(centre, TouchPhase::Ended);
    EXPECT_TRUE(spin->enableRotate) << "released: it spins";
    finger(centre, TouchPhase::Began);
    EXPECT_FALSE(spin->enableRotate) << "held: it pauses";
    finger({1, 1}, TouchPhase::Ended);
    EXPECT_TRUE(spin->enableRotate) << "the lift goes to the pressed object wherever the finger is";
    // Cleared by hand, because a release that wrongly reached the object would set it to true and
    // so be noticed.
    spin->enableRotate = false;
    finger({1, 1}, TouchPhase::Began);
    finger({1, 1}, TouchPhase::Ended);
    EXPECT_FALSE(spin->enableRotate) << "a tap beside it does not reach it";
}

TEST_F(SmallComponents, AFingerOnAButtonOverTheColliderPressesOnlyTheButton) {
    SceneObject* eye = engine.CreateObject("Camera");
    eye->AddComponent<Camera>();
    SceneObject* top = engine.CreateObject("Top");
    top->transform().localPosition = {0, 0, 5};
    top->AddComponent<SphereCollider>();
    auto* spin = top->AddComponent<SpinObject>();
    // Starts off so that a release leaking through the button would turn it on and fail the last
    // check.
    spin->enableRotate = false;
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* cover = engine.CreateObject("Cover");
    cover->SetParent(canvas);
    auto* rect = cover->AddComponent<RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so the
    // touch at the centre falls on both the button and the sphere behind it.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    cover->AddComponent<Image>();
    auto* button = cover->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    UiSystem::Of(engine);
    const Vec2 centre{engine.screen().width / 2.0f, engine.screen().height / 2.0f};
    auto finger = [&](TouchPhase phase) {
        Touch t;
        t.position = centre;
        t.phase = phase;
        engine.input().QueueTouches({t});
        engine.Frame(0.1f);
    };
    finger(TouchPhase::Began);
    finger(TouchPhase::Ended);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(spin->enableRotate) << "the collider behind the button heard nothing";
}

TEST_F(SmallComponents, TheSecondarySourceTakesItsClipBackWithoutStopping) {
    SceneObject* o = engine.CreateObject("Card");
    auto* source = o->AddComponent<AudioSource>();
    auto* swap = o->AddComponent<ChangeSecondaryAudio>();
    swap->secondaryAudioSource.Reset(source);
    // 22050 samples on one channel at 22050 Hz last one second, as does the clip that replaces it.
    // The 0.1 s frame below therefore cannot run either to its end, and the source is not silent
    // merely because a clip finished.
    swap->originalClip = AudioClip::Create("Narration", 22050, 1, 22050);
    engine.Frame();
    swap->PlayOverwriteAudiosource(AudioClip::Create("Roar", 22050, 1, 22050));
    engine.Frame(0.1f);
    swap->DefaultAudio();
    // Checked with no frame in between, so DefaultAudio itself must have put the clip back and
    // left the source playing.
    EXPECT_EQ(source->clip, swap->originalClip);
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
