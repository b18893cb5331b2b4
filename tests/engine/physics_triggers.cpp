// Colliders, trigger contacts each fixed step, layers by name and ray casts through the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"

using namespace engine;

namespace {

// Logs the trigger callbacks in the order they arrive, each as a verb plus the other object's
// name, so a test can compare the whole sequence and not just totals.
struct ContactLog : Component {
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& o) override { seen.push_back("enter " + o.object().name()); }
    void OnTriggerStay(Collider& o) override { seen.push_back("stay " + o.object().name()); }
    void OnTriggerExit(Collider& o) override { seen.push_back("exit " + o.object().name()); }
    int Count(const std::string& what) const { return int(std::count(seen.begin(), seen.end(), what)); }
};

// The fields initialise in the order they are declared: the engine first, then the objects it
// creates, then the components added to those objects. Moving one above what it depends on would
// use it before it exists.
struct World {
    Engine engine;
    SceneObject* zone = engine.CreateObject("Zone");
    SceneObject* card = engine.CreateObject("Card");
    BoxCollider* zoneBox = zone->AddComponent<BoxCollider>();
    SphereCollider* cardBall = card->AddComponent<SphereCollider>();
    ContactLog* zoneLog = zone->AddComponent<ContactLog>();
    ContactLog* cardLog = card->AddComponent<ContactLog>();
    // The zone's box spans -1 to 1 on each axis. The card's ball starts at x = 5 and reaches back
    // only to 4.75, so every test begins without contact.
    World() {
        zoneBox->isTrigger = true;
        zoneBox->size = {2, 2, 2};
        cardBall->radius = 0.25f;
        card->transform().localPosition = {5, 0, 0};
    }
    // The tests rely on one Step giving one round of contact callbacks: two Steps after a move
    // must log exactly one enter and one stay.
    void Step() { engine.Frame(0.02f); }
};

TEST(Triggers, EnterStayExitFollowThePoseOnBothSides) {
    World w;
    w.Step();
    EXPECT_TRUE(w.zoneLog->seen.empty());
    // 1.2 - 0.25 = 0.95, which is inside the face at x = 1.
    w.card->transform().localPosition = {1.2f, 0, 0};  // sphere reaches into the box's face
    w.Step();
    w.Step();
    // 1.3 - 0.25 = 1.05, a gap of 0.05. The first Step from here logs the exit and the second must
    // log nothing.
    w.card->transform().localPosition = {1.3f, 0, 0};  // just outside
    w.Step();
    w.Step();
    // Comparing the full list also catches a repeated enter or a second exit.
    EXPECT_EQ(w.zoneLog->seen, (std::vector<std::string>{"enter Card", "stay Card", "exit Card"}));
    EXPECT_EQ(w.cardLog->seen, (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
}

TEST(Triggers, ReachDisabledComponentsButNotDisabledColliders) {
    World w;
    // Switching off the listener does not silence it: the enter below still has to reach it.
    w.zoneLog->SetEnabled(false);
    w.card->transform().localPosition = {0, 0, 0};
    w.Step();
    EXPECT_EQ(w.zoneLog->Count("enter Card"), 1);
    // A collider that stops taking part ends its contacts, and starts afresh when it comes back.
    w.cardBall->SetEnabled(false);
    // Two steps, so that an exit sent again on every step would push the count past 1.
    w.Step();
    w.Step();
    EXPECT_EQ(w.zoneLog->Count("exit Card"), 1);
    w.cardBall->SetEnabled(true);
    w.Step();
    EXPECT_EQ(w.zoneLog->Count("enter Card"), 2);
    // Deactivating the object does the same; destroying it tells nobody about a dead collider.
    w.card->SetActive(false);
    w.Step();
    // Counts run over the whole test: one exit came from disabling the collider, the second from
    // deactivating its object.
    EXPECT_EQ(w.zoneLog->Count("exit Card"), 2);
    w.card->SetActive(true);
    w.Step();
    // The card is in contact again at this point, yet the exit count must stay at 2. Its collider
    // and log go with it, so w.cardBall and w.cardLog must not be used after this.
    w.engine.Destroy(w.card);
    w.Step();
    w.Step();
    EXPECT_EQ(w.zoneLog->Count("exit Card"), 2);
}

// The card sits at the zone's centre, so the overlap is certain and the silence can only come from
// the flag. In the tests above one trigger of the pair is enough for both sides to hear.
TEST(Triggers, TwoSolidCollidersReportNothing) {
    World w;
    w.zoneBox->isTrigger = false;
    w.card->transform().localPosition = {0, 0, 0};
    w.Step();
    EXPECT_TRUE(w.zoneLog->seen.empty());
}

struct OverlapCase {
    const char* what;
    Vec3 boxPosition;
    Vec3 boxEuler;
    Vec3 boxScale;
    bool overlaps;
};

// Box A reaches 0.5 from the origin. Turned 45 degrees, B reaches 0.707 along x: from 1.15 back to
// 0.443, so they meet. At (1.2, 1.2) B still reaches x = 0.493, so upright bounding boxes would
// overlap, but along the diagonal the centres are 1.697 apart and the shapes cover only 0.707 +
// 0.5. Scaled by 3, B reaches from 2.0 back to exactly 0.5, and touching counts as overlap.
TEST(Triggers, RotatedAndScaledBoxesOverlapByTheirTrueShape) {
    // Box A: unit cube at the origin. Box B varies.
    const OverlapCase cases[] = {
        {"apart on x", {1.2f, 0, 0}, {0, 0, 0}, {1, 1, 1}, false},
        {"faces touch", {1.0f, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},
        {"turned 45 degrees reaches further", {1.15f, 0, 0}, {0, 0, 45}, {1, 1, 1}, true},
        {"turned but diagonal gap", {1.2f, 1.2f, 0}, {0, 0, 45}, {1, 1, 1}, false},
        {"scaled up reaches", {2.0f, 0, 0}, {0, 0, 0}, {3, 1, 1}, true},
    };
    for (const auto& c : cases) {
        Engine engine;
        auto* a = engine.CreateObject("A")->AddComponent<BoxCollider>();
        auto* bo = engine.CreateObject("B");
        auto* b = bo->AddComponent<BoxCollider>();
        bo->transform().localPosition = c.boxPosition;
        bo->transform().SetLocalEulerAngles(c.boxEuler);
        bo->transform().localScale = c.boxScale;
        // No frame runs between setting the pose and this call, so the overlap must be worked out
        // from the transforms as they are now.
        EXPECT_EQ(CollidersOverlap(*a, *b), c.overlaps) << c.what;
    }
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Atomic"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("AnswerZone"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("No such layer"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "AnswerZone");
    // Default is bit 0 and UI is bit 5, hence 1 | 32. The unknown name must add no bit, even
    // though NameToLayer answers -1 for it.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "No such layer"}), 1 | 32);
    // 4 is 1 << 2, the bit of "Ignore Raycast".
    EXPECT_EQ(Physics::DefaultRaycastLayers() & 4, 0);
}

TEST(Layers, SceneFilesNameLayers) {
    // The scene text names its component types as strings, so the types are registered before
    // anything is instantiated from it.
    RegisterEngineComponents();
    Engine engine;
    std::string error;
    auto doc = ParseSceneDocument(
        R"({"objects": [{"name": "Zone", "layer": "AnswerZone",
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 3]}]}]})",
        "zone.template.json", error);
    ASSERT_TRUE(doc) << error;
    SceneObject* zone = Instantiate(engine, *doc);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->layer(), 9);
    auto* box = zone->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vec3{1, 2, 3}));
}

TEST(Raycasts, NearestHitThroughTheScreenPointAndTheMask) {
    Engine engine;
    engine.screen().SetResolution(800, 600, false);
    auto* camObj = engine.CreateObject("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    auto* near = engine.CreateObject("Near");
    near->AddComponent<SphereCollider>()->radius = 0.5f;
    near->transform().localPosition = {0, 0, 5};
    auto* far = engine.CreateObject("Far");
    far->AddComponent<BoxCollider>();
    far->transform().localPosition = {0, 0, 10};
    auto* aside = engine.CreateObject("Aside");
    aside->AddComponent<BoxCollider>();
    aside->transform().localPosition = {4, 0, 10};

    RaycastHit hit;
    // (400, 300) is the centre of an 800x600 screen, so the ray runs straight along +z from the
    // camera at the origin. It meets the ball at 5 - 0.5 = 4.5.
    ASSERT_TRUE(Physics::RaycastFromScreen(*cam, {400, 300}, hit));
    EXPECT_EQ(hit.object(), near);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);  // the ray starts on the near plane
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    // The ball stays where it is, but the default mask leaves its new layer out, so the ray passes
    // on to the box, whose front face is at 10 - 0.5 = 9.5.
    near->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    ASSERT_TRUE(Physics::RaycastFromScreen(*cam, {400, 300}, hit));
    EXPECT_EQ(hit.object(), far);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::RaycastFromScreen(*cam, {400, 300}, hit, 9.0f)) << "beyond the distance";
    EXPECT_FALSE(Physics::RaycastFromScreen(*cam, {400, 300}, hit, 100, LayerMask::GetMask({"UI"})));

    // Right of the centre on screen is +x in the world: the ray finds the box set aside.
    Vec3 screen = cam->WorldToScreenPoint({4, 0, 10});
    // The pixel comes from the camera's own projection, so the test needs no number for the field
    // of view.
    ASSERT_TRUE(Physics::RaycastFromScreen(*cam, {screen.x, screen.y}, hit));
    EXPECT_EQ(hit.object(), aside);
    EXPECT_FALSE(Physics::RaycastFromScreen(*cam, {0, 0}, hit)) << "the corner sees nothing";
}

}  // namespace
