// The solar system's planet under the view centre, the galaxy's ellipses of particles, the sky and AR
// views, the cube that bursts on the floor and the exploded view's toggle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "scenes/EllipsePoints.h"
#include "scenes/ExloderView.h"
#include "scenes/Explosion.h"
#include "scenes/GravityTowardsCard.h"
#include "scenes/Register.h"
#include "scenes/RotateSkybox.h"
#include "scenes/SolarSystemRaycaster.h"

using namespace engine;

namespace {

// Runs the behaviours frame by frame against real cameras, particles, physics and animators, and
// compares the results with values worked out in the tests. The fixture keeps the error messages
// logged during a test, so that a refusal can be checked by its text. Frames advances the shared
// engine in steps of 0.02 s, the basis for the expected angles and phases. The two tests with
// falling cubes create an engine of their own for each case, so objects and gravity from one case
// cannot reach the next.
struct Behaviours : ::testing::Test {
    Engine engine;
    std::vector<std::string> errors;
    int sink = -1;
    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
        // The sink captures this fixture, so TearDown must remove it; a message logged after the
        // fixture is gone would otherwise write to a dead vector.
        sink = Log::AddSink([this](const LogEntry& e) {
            if (e.level == LogLevel::Error) errors.push_back(e.message);
        });
    }
    void TearDown() override { Log::RemoveSink(sink); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }
};

TEST_F(Behaviours, TheSolarSystemNamesThePlanetInTheMiddleAndSoundsItOnceFromEmptySpace) {
    SceneObject* eye = engine.CreateObject("ARCamera");
    eye->AddComponent<Camera>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "ring";
    clip->frequency = 100;
    clip->channels = 1;
    clip->samples.assign(1000, 0.0f);  // 10 seconds: still sounding while the view moves on
    // Makes a sphere five units ahead of the camera and returns its audio source, because the
    // tests count the one-shots started on it.
    auto planet = [&](const char* name, float x) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().localPosition = {x, 0, 5};
        o->AddComponent<SphereCollider>();
        auto* sound = o->AddComponent<AudioSource>();
        sound->clip = clip;
        sound->playOnAwake = false;
        return sound;
    };
    AudioSource* saturn = planet("Saturn", 0);
    AudioSource* mars = planet("Mars", 0.6f);  // beside it: in the middle once the view turns right
    SceneObject* ui = engine.CreateObject("Label");
    auto* label = ui->AddComponent<Text>();
    auto* finder = engine.CreateObject("Solar")->AddComponent<SolarSystemRaycaster>();
    finder->textHit.Reset(label);
    Frames(2);
    EXPECT_EQ(label->text, "Saturn");
    EXPECT_EQ(saturn->oneShots().size(), 1u);
    Frames(2);
    EXPECT_EQ(saturn->oneShots().size(), 1u) << "once while the view stays";

    // The view passes from one planet to the other with no empty frame between, so hitOnce is
    // still set: the label changes but Mars stays silent.
    eye->transform().localPosition = {0.6f, 0, 0};  // straight on to Mars: named, silent
    Frames(1);
    EXPECT_EQ(label->text, "Mars");
    EXPECT_TRUE(mars->oneShots().empty());
    // At x = 5 neither planet is in the middle. This clears the label and hitOnce, and so lets the
    // next planet found make its sound.
    eye->transform().localPosition = {5, 0, 0};  // empty space, then back to Mars
    Frames(1);
    EXPECT_EQ(label->text, "");
    EXPECT_FALSE(finder->hitOnce);
    eye->transform().localPosition = {0.6f, 0, 0};
    Frames(1);
    EXPECT_EQ(mars->oneShots().size(), 1u);
}

TEST_F(Behaviours, TheGalaxyLaysItsStarsOnGrowingTurningEllipsesAndRefusesTooManyStars) {
    SceneObject* o = engine.CreateObject("Galaxy");
    auto* stars = o->AddComponent<ParticleSystem>();
    // Such a long lifetime keeps the particles from expiring while their positions are compared.
    stars->main.startLifetime = 1e6f;
    auto* galaxy = o->AddComponent<EllipsePoints>();
    // Without rotation the phase stays at 0, so the positions follow from the ellipse sizes alone.
    galaxy->rotationSpeed = 0;
    Frames(1);
    ASSERT_EQ(stars->particleCount(), 1000);
    const auto& p = stars->particles();
    struct Case {
        int index;
        Vec3 at;
    };
    // The first ellipse has half-axes 0.4 and 0.52. Each further one is 1.11 times larger and
    // turned 29.4° more, which makes the second 0.444 by 0.5772.
    const float r = glm::radians(29.4f), x2 = 0.4f * 1.11f, y2 = 0.52f * 1.11f;
    // The first ellipse has 3 points, indexes 0 to 2, and the second has 14, indexes 3 to 16, so
    // the third starts at 17. Angles are measured from +y: sine gives x and cosine gives y.
    const float a = 6.2831853f / 3;  // the second point of the first ellipse
    const float a2 = 6.2831853f / 14;
    const Case cases[] = {
        {0, {0, 0.52f, 0}},
        {1, {std::sin(a) * 0.4f, std::cos(a) * 0.52f, 0}},
        {3, {-y2 * std::sin(r), y2 * std::cos(r), 0}},  // the second ellipse's first point, turned 29.4°
        {4,
         {std::sin(a2) * x2 * std::cos(r) - std::cos(a2) * y2 * std::sin(r),
          std::sin(a2) * x2 * std::sin(r) + std::cos(a2) * y2 * std::cos(r), 0}},
        {17, {0, 0, 0}},  // the third ellipse's first point: checked by its length below
    };
    for (const Case& c : cases) {
        // Turning a point about the centre does not change its distance from it, so the length
        // alone proves the size: 0.52 x 1.11 x 1.11 is about 0.6407. The zero position in the
        // table is not compared.
        if (c.index == 17) {
            EXPECT_NEAR(glm::length(p[17].position), 0.52f * 1.11f * 1.11f, 1e-4f);
            continue;
        }
        EXPECT_NEAR(p[c.index].position.x, c.at.x, 1e-4f) << c.index;
        EXPECT_NEAR(p[c.index].position.y, c.at.y, 1e-4f) << c.index;
    }

    galaxy->rotationSpeed = 100;  // radians a second: the phase wraps at a full turn
    // Each frame adds 100 x 0.02 = 2 radians. Five frames make 10, which wraps to about 3.717.
    Frames(5);
    EXPECT_GE(galaxy->currentPointRotation, 0);
    EXPECT_LT(galaxy->currentPointRotation, 6.2831853f);
    EXPECT_NEAR(galaxy->currentPointRotation, std::fmod(100 * 0.02f * 5, 6.2831853f), 1e-3f);

    SceneObject* small = engine.CreateObject("Small");
    auto* few = small->AddComponent<ParticleSystem>();
    // Ten particles cannot hold the stars. The component must then lay none at all, rather than
    // the first ten, and log its error.
    few->main.maxParticles = 10;
    small->AddComponent<EllipsePoints>();
    Frames(1);
    EXPECT_EQ(few->particleCount(), 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), EllipsePoints::kTooManyParticles);
}

TEST_F(Behaviours, TheButtonSwapsTheARViewAndTheGalaxyWithTheNextSkyEachTime) {
    SceneObject* eye = engine.CreateObject("ARCamera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<Camera>();
    // The camera's own setting, different from the galaxy view's Skybox, so that the restoring at
    // the end can be seen.
    camera->clearFlags = CameraClearFlags::Depth;
    SceneObject* button = engine.CreateObject("Button");
    auto* image = button->AddComponent<Image>();
    auto galaxyIcon = std::make_shared<Sprite>(), arIcon = std::make_shared<Sprite>();
    SceneObject* holder = engine.CreateObject("Sky");
    holder->SetActive(false);  // set up before it wakes, as a scene file does
    auto* swap = holder->AddComponent<RotateSkybox>();
    for (const char* name : {"Milky Way", "Nebula", "Stars"})
        swap->skyboxes.push_back(std::make_shared<Material>(name));
    swap->buttonImage.Reset(image);
    swap->galaxyIcon = galaxyIcon;
    swap->arViewIcon = arIcon;
    swap->rotationMovement = {0, 1, 0};
    swap->rotationSpeed = 10;
    holder->SetActive(true);
    Frames(1);
    // The test adds no Skybox to the camera, so finding one here shows that the swap put it there
    // during its start.
    auto* sky = eye->GetComponent<Skybox>();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->material->name, "Milky Way");

    // State expected after each click. The first click leads to the AR view, so the swap starts in
    // the galaxy view. The index moves on only when the galaxy returns, 0, 1, 2 and back to 0, and
    // the icon shows the view that the next click would open.
    struct Step {
        bool arView;
        CameraClearFlags flags;
        int skyIndex;
        std::shared_ptr<Sprite> icon;
    };
    const Step steps[] = {
        {true, CameraClearFlags::Depth, 0, galaxyIcon}, {false, CameraClearFlags::Skybox, 1, arIcon},
        {true, CameraClearFlags::Depth, 1, galaxyIcon}, {false, CameraClearFlags::Skybox, 2, arIcon},
        {true, CameraClearFlags::Depth, 2, galaxyIcon}, {false, CameraClearFlags::Skybox, 0, arIcon}};
    for (const Step& s : steps) {
        swap->ClickButtonARGalaxy();
        EXPECT_EQ(swap->isARView, s.arView);
        EXPECT_EQ(camera->clearFlags, s.flags);
        EXPECT_EQ(swap->currentSkybox, s.skyIndex);
        EXPECT_EQ(sky->material->name, swap->skyboxes[s.skyIndex]->name);
        EXPECT_EQ(image->sprite, s.icon);
    }

    // In the galaxy view the camera turns by rotationMovement x rotationSpeed degrees a second; not in the AR
    // view.
    const float before = eye->transform().eulerAngles().y;
    // The sixth click left the galaxy view on. Ten frames of 0.02 s at 10 degrees a second turn
    // the camera by 2 degrees.
    Frames(10);
    EXPECT_NEAR(eye->transform().eulerAngles().y - before, 10 * 0.02f * 10, 1e-2f);
    swap->ClickButtonARGalaxy();
    const float still = eye->transform().eulerAngles().y;
    Frames(10);
    EXPECT_NEAR(eye->transform().eulerAngles().y, still, 1e-4f);

    // The card's content leaves in the galaxy view: the camera gets its own clear flags back.
    swap->ClickButtonARGalaxy();
    ASSERT_EQ(camera->clearFlags, CameraClearFlags::Skybox);
    // The flags are checked with no frame in between, so the component has to give them back while
    // it is being destroyed.
    engine.DestroyImmediate(holder);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Depth);
}

TEST_F(Behaviours, TheCubeBurstsIntoPiecesOnTheFloorOnly) {
    struct Case {
        int cubesInRow;
        std::vector<float> offsets;  // the pieces' offsets from the cube along each axis
    };
    // Pieces are 0.2 wide and the block is shifted back by half its width, so an offset is 0.2 x
    // index - 0.1 x cubesInRow. For five in a row that is -0.5 to 0.3; for a single piece it is
    // -0.1.
    const Case cases[] = {{1, {-0.1f}}, {5, {-0.5f, -0.3f, -0.1f, 0.1f, 0.3f}}};
    for (const Case& c : cases) {
        Engine e;
        SceneObject* floor = e.CreateObject("Floor");
        floor->transform().localPosition = {0, -0.5f, 0};
        // One unit thick and centred at -0.5, so the floor's upper face lies at y = 0.
        floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
        SceneObject* piece = e.CreateObject("Piece");
        // The template is inactive and so takes no part in the physics itself; only the copies
        // made from it do.
        piece->SetActive(false);
        piece->AddComponent<BoxCollider>();
        piece->AddComponent<Rigidbody>();
        SceneObject* cube = e.CreateObject("Cube");
        cube->SetActive(false);  // set up before it wakes, as a scene file does
        cube->transform().localPosition = {0, 2, 0};
        auto* trigger = cube->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        cube->AddComponent<Rigidbody>();
        auto* burst = cube->AddComponent<Explosion>();
        burst->cubesInRow = c.cubesInRow;
        burst->prefabObject.Reset(piece);
        cube->SetActive(true);
        SceneObject* wall = e.CreateObject("Wall");  // touched on the way down: nothing happens
        wall->transform().localPosition = {0.4f, 1.5f, 0};
        wall->AddComponent<BoxCollider>()->isTrigger = true;

        Vec3 at;
        // Stops at the burst, which hides the cube. The limit of 200 frames, 4 s, keeps a cube
        // that never lands from looping forever.
        for (int i = 0; i < 200 && cube->activeSelf(); ++i) {
            at = cube->transform().localPosition;
            e.Frame(0.02f);
        }
        ASSERT_FALSE(cube->activeSelf()) << "the cube reached the floor";
        // Read again after the loop, since the last frame may have moved the cube; the offsets are
        // measured from where it burst.
        at = cube->transform().localPosition;
        std::vector<SceneObject*> pieces;
        e.ForEachObject([&](SceneObject& o) {
            // The trailing space in the prefix leaves out the template, which is named just
            // "Piece".
            if (o.name().rfind("Piece ", 0) == 0) pieces.push_back(&o);
        });
        const int n = c.cubesInRow;
        ASSERT_EQ(int(pieces.size()), n * n * n);
        // x outermost, z innermost.
        for (int i = 0; i < int(pieces.size()); ++i) {
            // Undoes the nesting of the three loops. With n = 5, index 37 is x = 1, y = 7 % 5 = 2
            // and z = 2, since 1 x 25 + 2 x 5 + 2 = 37.
            const int x = i / (n * n), y = (i / n) % n, z = i % n;
            EXPECT_EQ(pieces[i]->name(),
                      "Piece " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
            const Vec3 p = pieces[i]->transform().localPosition;
            EXPECT_NEAR(p.x - at.x, c.offsets[x], 1e-4f);
            EXPECT_NEAR(p.y - at.y, c.offsets[y], 1e-4f);
            EXPECT_NEAR(p.z - at.z, c.offsets[z], 1e-4f);
            EXPECT_FLOAT_EQ(pieces[i]->transform().localScale.x, 0.2f);
            auto* body = pieces[i]->GetComponent<Rigidbody>();
            ASSERT_TRUE(body);
            EXPECT_FLOAT_EQ(body->mass, 0.2f);
        }
        // The burst comes from 0.4 below the cube's centre: the pieces above that point fly up and out
        // (those below are held by the floor, and pieces knock each other about).
        e.Frame(0.02f);
        float rise = 0, spread = 0;
        int above = 0;
        for (SceneObject* p : pieces) {
            Rigidbody* body = p->GetComponent<Rigidbody>();
            // Measured from the burst's origin, so the dot product below is the piece's speed
            // straight away from it. With five in a row the lowest layer starts 0.1 below that
            // point and is left out; the single piece starts 0.3 above it and counts.
            const Vec3 away = p->transform().localPosition - (at - Vec3{0, 0.4f, 0});
            if (away.y <= 0) continue;
            rise += body->velocity.y;
            spread += glm::dot(body->velocity, glm::normalize(away));
            ++above;
        }
        // Guards the two divisions below. They compare averages, because one piece may have been
        // slowed by a collision.
        ASSERT_GT(above, 0);
        EXPECT_GT(rise / float(above), 1) << n;
        EXPECT_GT(spread / float(above), 1) << n;
    }
}

// A card seen from above by the camera lies across the world's -y: the cube on it falls towards the card
// (and lands) only while the card's gravity is on; off again, gravity is the world's default.
TEST_F(Behaviours, TheCubeOnACardFacingTheCameraFallsOntoItsFloor) {
    // The same scene runs first without the component and then with it, so the landing can only be
    // due to the card's gravity.
    for (bool towardsCard : {false, true}) {
        Engine e;
        SceneObject* card = e.CreateObject("Card");
        // After this turn the card's up lies along the world's z, and the world's downward pull
        // runs along the card's face instead of into it.
        card->transform().SetLocalEulerAngles({-90, 0, 0});  // its up along the camera's axis
        if (towardsCard) card->AddComponent<GravityTowardsCard>();
        SceneObject* floor = e.CreateObject("Floor", card);
        floor->transform().localPosition = {0, -0.5f, 0};
        floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
        SceneObject* piece = e.CreateObject("Piece", card);
        piece->SetActive(false);
        piece->AddComponent<BoxCollider>();
        piece->AddComponent<Rigidbody>();
        SceneObject* cube = e.CreateObject("Cube", card);
        // Kept inactive until the trigger, body and burst are all attached and the template is
        // set; otherwise the cube could start without them.
        cube->SetActive(false);
        cube->transform().localPosition = {0, 2, 0};
        cube->AddComponent<BoxCollider>()->isTrigger = true;
        cube->AddComponent<Rigidbody>();
        cube->AddComponent<Explosion>()->prefabObject.Reset(piece);
        cube->SetActive(true);
        for (int i = 0; i < 200 && cube->activeSelf(); ++i) e.Frame(0.02f);
        // Under the world's gravity the cube misses the floor and is still active after 200
        // frames; an inactive cube means that it burst on the card.
        EXPECT_EQ(cube->activeSelf(), !towardsCard) << (towardsCard ? "landed on the card" : "fell past it");
        if (towardsCard) {
            // Gravity must point against the card's up with the usual strength. The sign is taken
            // from up.z, so the check holds whichever way the card faces along z.
            const Vec3 g = Physics::Gravity(e), up = card->transform().up();
            EXPECT_NEAR(std::abs(g.z), 9.81f, 1e-3f);
            EXPECT_NEAR(g.z, -9.81f * up.z, 1e-3f);
            EXPECT_NEAR(g.y, 0, 1e-3f);
            // No frame runs before the next check, so disabling the component has to put the
            // default gravity back by itself.
            card->GetComponent<GravityTowardsCard>()->SetEnabled(false);
            EXPECT_NEAR(Physics::Gravity(e).y, -9.81f, 1e-3f);
        }
    }
}

TEST_F(Behaviours, TheExplodedViewTogglesItsAnimationLabelsAndIcon) {
    SceneObject* model = engine.CreateObject("Engine");
    auto* animator = model->AddComponent<Animator>();
    // The component is given only "Explode". The closing state is reached as that name with
    // "Reversed" added, so the animator needs both.
    animator->states = {"Idle", "Explode", "ExplodeReversed"};
    SceneObject* labels = engine.CreateObject("Labels");
    auto* view = labels->AddComponent<View>();
    SceneObject* icon = engine.CreateObject("Icon");
    auto* image = icon->AddComponent<Image>();
    auto open = std::make_shared<Sprite>(), close = std::make_shared<Sprite>();
    auto* exploded = engine.CreateObject("Exploder")->AddComponent<ExloderView>();
    exploded->objectAnimation.Reset(animator);
    exploded->animationName = "Explode";
    exploded->animationIcon.Reset(image);
    exploded->openAnimation = open;
    exploded->closeAnimation = close;
    exploded->labelView.Reset(view);
    // Hidden before the first frame, so the labels can appear only through the toggle.
    labels->SetActive(false);
    Frames(1);

    // One action and what must hold after it. closeNext is the expected isClose: true once the
    // model is open, when the next toggle will close it. The icon likewise shows the coming
    // action, not the present state.
    struct Step {
        void (ExloderView::*op)();
        std::string state;
        bool closeNext, labelsShown;
        std::shared_ptr<Sprite> icon;
    };
    // The order matters, since each row starts from the state left by the one before. The third
    // toggle opens the view again so that ResetStatus has an open one to close.
    const Step steps[] = {{&ExloderView::SetCloseStatus, "Explode", true, true, close},
                          {&ExloderView::SetCloseStatus, "ExplodeReversed", false, false, open},
                          {&ExloderView::SetCloseStatus, "Explode", true, true, close},
                          {&ExloderView::ResetStatus, "ExplodeReversed", false, false, open}};
    for (const Step& s : steps) {
        (exploded->*s.op)();
        // Thirty frames, 0.6 s, leave time for the animation state and the labels to settle before
        // they are compared.
        Frames(30);
        EXPECT_EQ(animator->currentState(), s.state);
        EXPECT_EQ(exploded->isClose, s.closeNext);
        EXPECT_EQ(labels->activeInHierarchy(), s.labelsShown);
        EXPECT_EQ(image->sprite, s.icon);
    }
}

}  // namespace
