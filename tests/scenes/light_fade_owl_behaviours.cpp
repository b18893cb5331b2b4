// The behaviours card content brings: the traffic light and its zones, the fade, the flip, the seconds
// counter, the chameleon's skins, the owl's keys and the animator-state timers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "scenes/Register.h"
#include "scenes/SceneBehaviours.h"
#include "scenes/SnowyOwl.h"
#include "scenes/TrafficLight.h"

using namespace engine;

namespace {

// Each test builds its objects in code on a fresh engine, advances time in 0.02 s frames and
// checks what the behaviours did to lights, materials, text or animators. Objects whose components
// need references or settings at startup are created inactive, filled in, and only then activated.
// Checks on timed effects fall shortly before and after the expected moment, which leaves room for
// frame steps. Log checks mostly start from a sequence number taken just before the action, so
// older lines can't satisfy them.
struct SceneBehaviours : ::testing::Test {
    Engine engine;
    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
    // The random source is shared by all tests, and one installed here captures a local by
    // reference, so it must be gone before the next test draws.
    void TearDown() override { Random::SetSource(nullptr); }
    void Run(double seconds) { engine.RunFor(seconds, 0.02f); }
};

// 2205 samples at 22050 a second last a tenth of a second, which keeps the waits for sounds to end
// short.
std::shared_ptr<AudioClip> Clip(const char* name) {
    return AudioClip::Create(name, 2205, 1, 22050);
}

TEST_F(SceneBehaviours, TheTrafficLightFollowsTheZoneTheCarIsIn) {
    SceneObject* pole = engine.CreateObject("Pole");
    // Held inactive until the three lights are assigned, because activation is when the manager
    // gives each bulb its material.
    pole->SetActive(false);
    auto* manager = pole->AddComponent<TrafficLightStateManager>();
    std::map<std::string, Light*> lights;
    for (const char* colour : {"red", "yellow", "green"}) {
        SceneObject* bulb = engine.CreateObject(colour, pole);
        bulb->AddComponent<MeshRenderer>()->shape = "Sphere";
        lights[colour] = bulb->AddComponent<Light>();
    }
    manager->redLight.Reset(lights["red"]);
    manager->yellowLight.Reset(lights["yellow"]);
    manager->greenLight.Reset(lights["green"]);
    pole->SetActive(true);
    EXPECT_EQ(lights["red"]->object().GetComponent<MeshRenderer>()->materials.at(0),
              manager->redLightMaterial)
        << "each bulb shows its light's material";

    SceneObject* car = engine.CreateObject("Car");
    car->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* audio = car->AddComponent<AudioSource>();
    auto* trigger = car->AddComponent<TrafficLightStateTrigger>();
    trigger->stateM.Reset(manager);
    trigger->audioS.Reset(audio);
    trigger->clip1 = Clip("go");
    trigger->clip2 = Clip("stop");
    // A null clip means that entering the zone must make no sound.
    struct Zone {
        const char* tag;
        float x;
        TrafficLightStateManager::State state;
        const char* clip;
        float volume;
    };
    // Red and yellow share the stop clip and differ only in volume. The untagged zone is a trigger
    // like the others and shows that the tag, not the contact, picks the colour.
    const Zone zones[] = {{"trafficlightred", 0, TrafficLightStateManager::ColorRed, "stop", 1.8f},
                          {"trafficlightyellow", 3, TrafficLightStateManager::ColorYellow, "stop", 1.6f},
                          {"trafficlightgreen", 6, TrafficLightStateManager::ColorGreen, "go", 1.7f},
                          {"Untagged", 9, TrafficLightStateManager::Idle, nullptr, 0}};
    // All zones exist before the first frame runs, three units apart, so the car touches at most
    // the one it is placed in.
    for (const Zone& z : zones) {
        SceneObject* zone = engine.CreateObject(std::string("Zone ") + z.tag);
        zone->SetTag(z.tag);
        zone->transform().localPosition = {z.x, 0, 0};
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
    }
    // Besides returning the light's state, this checks that the bulb's glow agrees with it, so
    // each call tests both.
    auto lit = [&](const char* colour) {
        Material* m = lights[colour]->object().GetComponent<MeshRenderer>()->materials.at(0).get();
        EXPECT_EQ(m->IsKeywordEnabled("_EMISSION"), lights[colour]->enabled()) << colour;
        return lights[colour]->enabled();
    };
    for (const Zone& z : zones) {
        car->transform().localPosition = {z.x, 0, 0};
        engine.Frame(0.02f);  // enters
        // The previous pass waited until no one-shot was left, so a sound found here comes from
        // this entry. The assertion also stops the test before back() could read an empty list.
        ASSERT_EQ(audio->oneShots().empty(), z.clip == nullptr) << z.tag;
        if (z.clip) {
            EXPECT_EQ(audio->oneShots().back().clip->name, z.clip) << z.tag;
            EXPECT_FLOAT_EQ(audio->oneShots().back().volumeScale, z.volume) << z.tag;
        }
        Run(0.5);  // stays: the light keeps its colour
        EXPECT_EQ(manager->trafficLightState, z.state) << z.tag;
        EXPECT_EQ(lit("red"), z.state == TrafficLightStateManager::ColorRed);
        EXPECT_EQ(lit("yellow"), z.state == TrafficLightStateManager::ColorYellow);
        EXPECT_EQ(lit("green"), z.state == TrafficLightStateManager::ColorGreen);
        audio->Stop();
        // Half way between two zones and five units up, so leaving one zone can't enter its
        // neighbour.
        car->transform().localPosition = {z.x + 1.5f, 5, 0};  // out of every zone: all off
        Run(0.1);
        EXPECT_EQ(manager->trafficLightState, TrafficLightStateManager::Idle) << z.tag;
        // The || stops at the first lit bulb, so when all are off, as expected, the glow of all
        // three is checked.
        EXPECT_FALSE(lit("red") || lit("yellow") || lit("green"));
        while (!audio->oneShots().empty()) Run(0.1);
    }
}

TEST_F(SceneBehaviours, AlphaStatusFadesOutThenInEachOverOneSecond) {
    SceneObject* model = engine.CreateObject("Model");
    SceneObject* body = engine.CreateObject("Body", model);
    auto* r = body->AddComponent<MeshRenderer>();
    r->shape = "Sphere";
    r->material().color = {0.2f, 0.6f, 0.4f, 1};
    auto* fade = model->AddComponent<LerpAlpha>();
    // A frame runs first, so the component has had its chance to write the colour before any fade
    // is asked for.
    engine.Frame(0.02f);
    EXPECT_EQ(r->material().color, (Color{0.2f, 0.6f, 0.4f, 1})) << "before any fade it shows its colour";

    auto from = Log::NextSequence();
    fade->AlphaStatus();
    EXPECT_TRUE(Log::Contains("FadeOut", from));
    Run(0.5);
    // Half of the one-second fade gives 0.5. The tolerance of 0.03 covers a frame and a half of
    // 0.02 each.
    EXPECT_NEAR(r->material().color.a, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(r->material().color.g, 0.6f) << "only the alpha fades";
    // 1.1 s in total is past the end of the fade, so the alpha must be exactly 0 and not merely
    // close.
    Run(0.6);
    EXPECT_EQ(r->material().color.a, 0);

    from = Log::NextSequence();
    // The same call now fades the other way: each one reverses the direction of the last.
    fade->AlphaStatus();
    EXPECT_TRUE(Log::Contains("FadeIn", from));
    Run(0.25);
    EXPECT_NEAR(r->material().color.a, 0.25f, 0.03f);
    Run(1);
    EXPECT_EQ(r->material().color.a, 1);

    fade->EnableLerp(false);  // the colour is left to others
    // With the lerp disabled, an alpha written by hand must survive the next five frames.
    r->material().color.a = 0.3f;
    Run(0.1);
    EXPECT_EQ(r->material().color.a, 0.3f);
}

TEST_F(SceneBehaviours, TheFlipShowsTheOtherSideOnlyOnceItsTurnIsDone) {
    SceneObject* card = engine.CreateObject("Card");
    SceneObject* model = engine.CreateObject("Model", card);
    model->transform().SetLocalEulerAngles({-90, 0, 0});
    SceneObject* front = engine.CreateObject("Front", card);
    SceneObject* back = engine.CreateObject("Back", card);
    back->SetActive(false);
    auto* flip = card->AddComponent<RotateClamp>();
    flip->objectToRotate.Reset(model);
    flip->frontObject = {Ref<SceneObject>(front)};
    flip->backObject = {Ref<SceneObject>(back)};
    // An unrelated tween lasting 100 s, far longer than the test, so it can only disappear by
    // being killed.
    float spinning = 0;
    Tweens::Of(engine).To(&spinning, 0, 1, 100, [&](float v) { spinning = v; });

    // Compares where the rotation sends an axis rather than the quaternions themselves, since q
    // and -q describe the same rotation.
    auto up = [&] { return Rotate(model->transform().localRotation, {0, 1, 0}); };
    flip->Rotatestatus();
    EXPECT_FALSE(Tweens::Of(engine).IsTweening(&spinning)) << "every tween is killed";
    EXPECT_FALSE(flip->isRear);
    engine.Frame(0.02f);
    EXPECT_TRUE(flip->isRear) << "set one frame after the start";
    // Long enough for the turn to end, and the sides switch only then.
    Run(1.1);
    EXPECT_NEAR(glm::distance(up(), Rotate(QuatFromEuler({-90, 0, 180}), {0, 1, 0})), 0, 1e-3f);
    EXPECT_FALSE(front->activeSelf());
    EXPECT_TRUE(back->activeSelf());

    // Pressed again half way: the first turn is dropped without its switch, the second goes back.
    flip->Rotatestatus();
    Run(0.5);
    flip->Rotatestatus();
    // A full second has now passed since the dropped turn began, so its switch would have shown by
    // this point. The newer turn is only half a second old.
    Run(0.5);
    EXPECT_TRUE(back->activeSelf()) << "the dropped turn switched nothing";
    EXPECT_TRUE(flip->isRear);
    // 1.2 s after the last press that turn is finished too, and it leads back to the rear, so the
    // back stays shown.
    Run(0.7);
    EXPECT_TRUE(front->activeSelf() == false && back->activeSelf());

    // EnableDisableObject takes its two sides from one array argument in files.
    Json both = Json::array({true, true});
    // Called by name with JSON arguments, the way a scene file does it. Both sides on is a state
    // that no flip leaves behind, so it must come from this call.
    EXPECT_TRUE(Registry::Instance().Call(*flip, "EnableDisableObject", &both));
    EXPECT_TRUE(front->activeSelf() && back->activeSelf());
}

TEST_F(SceneBehaviours, TheCounterCountsWholeSecondsUpOnceStarted) {
    SceneObject* o = engine.CreateObject("Counter");
    auto* text = o->AddComponent<Text>();
    auto* counter = o->AddComponent<CountDownCounter>();
    counter->numDisplay.Reset(text);
    // Time that passes before the start must not be counted.
    Run(1);
    EXPECT_EQ(counter->currentNum, 0);
    counter->SetInitiateStatus();
    Run(2.5);
    EXPECT_NEAR(counter->currentNum, 2.5f, 0.03f);
    // The count keeps its fraction while the text drops it: 2.5 shows as "2", and ten seconds
    // later 12.5 shows as "12".
    EXPECT_EQ(text->text, "2");
    Run(10);
    EXPECT_EQ(text->text, "12");
}

TEST_F(SceneBehaviours, TheChameleonChangesSkinOnScheduleAndRefusesABadOne) {
    // Builds a chameleon whose first change comes after `first` seconds and later ones every
    // `rate` seconds. It stays inactive until all is set, because the schedule is checked and
    // started on activation.
    auto make = [&](float first, float rate, int skins) {
        SceneObject* o = engine.CreateObject("Chameleon");
        o->SetActive(false);
        auto* c = o->AddComponent<ChameleonTextureChange>();
        for (const char* part : {"Body", "LeftEye", "RightEye"}) {
            auto* r = engine.CreateObject(part, o)->AddComponent<MeshRenderer>();
            r->shape = "Sphere";
        }
        // The child indices follow the order of the part names in the loop above.
        c->defaultBodyRenderer.Reset(o->GetChild(0)->GetComponent<MeshRenderer>());
        c->defaultLeftEyeRenderer.Reset(o->GetChild(1)->GetComponent<MeshRenderer>());
        c->defaultRightEyeRenderer.Reset(o->GetChild(2)->GetComponent<MeshRenderer>());
        // Each skin is a separate material object, so comparing pointers tells which one is worn.
        for (int i = 0; i < skins; ++i) c->skinMaterial.push_back(std::make_shared<Material>());
        c->timeToChange = first;
        c->changeRate = rate;
        o->SetActive(true);
        return c;
    };
    int draw = 0;
    Random::SetSource([&] { return std::uint32_t(draw++); });  // skins 0, 1, 2, 0 ...
    ChameleonTextureChange* c = make(1, 2, 3);
    auto skin = [&] {
        auto& m = c->defaultBodyRenderer.get()->materials;
        return m.empty() ? nullptr : m[0];
    };
    // The first change is due at 1 s and the next at 3 s. The checks fall at 0.9, 1.1 and 3.1 s.
    Run(0.9);
    auto before = skin();
    Run(0.2);
    EXPECT_EQ(skin(), c->skinMaterial[0]);
    EXPECT_EQ(c->defaultRightEyeRenderer.get()->materials, std::vector{c->skinMaterial[0]});
    EXPECT_NE(before, skin());
    Run(2);
    EXPECT_EQ(skin(), c->skinMaterial[1]);

    // A zero rate, a negative rate and an empty skin list are refused with the same message. Each
    // case takes a new log position, or the first one's line would satisfy the others.
    for (auto [rate, skins] : {std::pair{0.0f, 3}, {-1.0f, 3}, {1.0f, 0}}) {
        auto from = Log::NextSequence();
        ChameleonTextureChange* bad = make(0.5f, rate, skins);
        auto first = bad->defaultBodyRenderer.get()->materials;
        // Twice the 0.5 s at which the first change would have come, so unchanged materials mean
        // that nothing was scheduled.
        Run(1);
        EXPECT_TRUE(Log::Contains("change rate above 0", from)) << rate << " " << skins;
        EXPECT_EQ(bad->defaultBodyRenderer.get()->materials, first);
    }
}

TEST_F(SceneBehaviours, TheOwlsKeysSetItsAnimatorsParameters) {
    SceneObject* o = engine.CreateObject("Owl");
    o->SetActive(false);
    auto* animator = o->AddComponent<Animator>();
    animator->states = {"idle"};
    auto* owl = o->AddComponent<SnowyOwl>();
    o->SetActive(true);
    // This order is also the order in which on() lists the parameters, so the expected strings
    // must follow it.
    const char* all[] = {"walk",    "idle",     "turnleft", "turnright", "takeoff", "landing", "fly",
                         "flyleft", "flyright", "glide",    "attack",    "eat",     "die"};
    auto on = [&] {
        std::string s;
        for (const char* p : all)
            if (animator->GetBool(p)) s += std::string(s.empty() ? "" : " ") + p;
        return s;
    };
    // Down and up go in separate frames, so the next press of the same key counts as new.
    auto press = [&](Key k) {
        engine.input().QueueKeyDown(k);
        engine.Frame(0.02f);
        engine.input().QueueKeyUp(k);
        engine.Frame(0.02f);
    };
    struct Case {
        Key key;
        const char* before;  // parameters set before the key
        const char* after;
    };
    // A key both sets and clears: W on "idle turnleft" drops both and leaves "walk fly". The
    // starting sets hold parameters that the key must clear.
    const Case cases[] = {
        {Key::W, "idle turnleft", "walk fly"},
        {Key::S, "walk fly attack eat", "idle glide"},
        {Key::E, "idle glide fly", "eat"},
        {Key::Alpha0, "idle eat", "die"},
        {Key::A, "walk idle fly", "turnleft flyleft"},
        {Key::D, "turnleft flyleft glide", "turnright flyright"},
        {Key::F, "fly glide", "attack"},
        {Key::Space, "walk fly", "takeoff landing"},
    };
    for (const Case& c : cases) {
        for (const char* p : all) animator->SetBool(p, false);
        // The names are matched with a space on each side, so "flyleft" in the list doesn't also
        // switch on "fly".
        std::string before = c.before;
        for (const char* p : all)
            if ((" " + before + " ").find(std::string(" ") + p + " ") != std::string::npos)
                animator->SetBool(p, true);
        press(c.key);
        // Checked before the delayed routines of F and Space have changed anything further.
        EXPECT_EQ(on(), c.after) << c.before;
        Run(0.6);  // the fly and idle routines of F and Space
    }
    EXPECT_EQ(on(), "idle fly") << "Space's two routines: fly, then idle";
    for (const char* p : all) animator->SetBool(p, false);
    animator->SetBool("attack", true);
    press(Key::F);
    Run(0.6);
    EXPECT_EQ(on(), "fly") << "F's fly routine";

    std::string held = on();
    Run(1);  // no key: nothing changes
    EXPECT_EQ(on(), held);

    // Starts away from z 0, so a rise that reset or drifted the depth would be noticed.
    o->transform().localPosition = {0, 0, 2};
    for (int frame = 0; frame < 50; ++frame) {  // Up held for a second
        engine.input().QueueKeyDown(Key::Up);
        engine.Frame(0.02f);
    }
    Vec3 at = o->transform().localPosition;
    EXPECT_GT(at.y, 0.1f);
    EXPECT_LT(at.y, 3);
    EXPECT_NEAR(at.z, 2, 0.05f);
    (void)owl;
}

TEST_F(SceneBehaviours, StateTimersEndALoopAndDelayAClipEachVisit) {
    SceneObject* o = engine.CreateObject("Bird");
    o->SetActive(false);
    auto* animator = o->AddComponent<Animator>();
    animator->states = {"loop", "rest"};
    // Each entry is from, to and trigger. EndLoop comes from the loop timer, while "again" is set
    // by the test to begin another visit.
    animator->transitions = {{"loop", "rest", "EndLoop"}, {"rest", "loop", "again"}};
    auto* loop = o->AddComponent<LoopBehaviour>();
    loop->state = "loop";
    loop->loopTimeMin = 1;
    loop->loopTimeMax = 3;
    auto* clip = o->AddComponent<Animation>();
    // Nothing else may start the clip, so isPlaying can only turn true through the delay.
    clip->playAutomatically = false;
    clip->clipLength = 1;
    auto* delay = o->AddComponent<AnimationDelay>();
    delay->state = "rest";
    delay->delayTime = 0.5f;
    delay->firstAnimation.Reset(clip);
    // 0x80000000 is half of 2^32, so the time is 1 + 0.5 * (3 - 1) = 2 s.
    Random::SetSource([] { return 0x80000000u; });  // half way: a loop of 2 seconds
    o->SetActive(true);

    // The second pass shows that both timers start afresh on each entry. In a pass the loop ends
    // at about 2 s, the clip starts at about 2.5 s and stops at about 3.5 s.
    for (int visit = 0; visit < 2; ++visit) {
        Run(1.9);
        EXPECT_EQ(animator->currentState(), "loop") << visit;
        Run(0.2);
        EXPECT_EQ(animator->currentState(), "rest") << visit;
        // About 0.4 s into the rest state, just short of the 0.5 s delay.
        Run(0.3);
        EXPECT_FALSE(clip->isPlaying()) << "the delay really elapses";
        Run(0.3);
        EXPECT_TRUE(clip->isPlaying());
        // Well past the clip's one second, while the bird is still resting, so a repeated start
        // would show.
        Run(1.5);
        EXPECT_FALSE(clip->isPlaying()) << "played once a visit";
        animator->SetTrigger("again");
        engine.Frame(0.02f);
        EXPECT_EQ(animator->currentState(), "loop");
        // A trigger left set would end the new loop at once instead of after its 2 s.
        EXPECT_FALSE(animator->IsTriggerSet("EndLoop"));
    }
}

}  // namespace
