/*
 * Turns held keys into animator parameters by walking a fixed table of rows; some rows also start
 * a routine that settles the owl into flying or idling half a second later. Awake may replace the
 * animator reference that Update and both routines read. The camera's aim and the two state timers
 * are separate and share no fields with the owl.
 */
#include "scenes/SnowyOwl.h"

#include <initializer_list>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"

namespace {

using Setting = std::pair<const char*, bool>;

enum class Then { Nothing, Fly, Idle };

struct KeyRow {
    engine::Key key;
    // An initializer_list does not own its elements. These stay valid because kRows is a static
    // table initialised in braces, which keeps the backing arrays alive as long as the table; a
    // list copied out of a short-lived KeyRow would dangle.
    std::initializer_list<Setting> parameters;
    Then then = Then::Nothing;
};

// In this order each frame, for each key held. Both Space rows act on the same key, and so do the two
// rows of S, W, A and D: the later row's parameters win where they overlap.
const KeyRow kRows[] = {
    {engine::Key::W, {{"walk", true}, {"idle", false}, {"turnleft", false}, {"turnright", false}}},
    {engine::Key::Space, {{"takeoff", true}, {"walk", false}}, Then::Fly},
    {engine::Key::Space,
     {{"landing", true}, {"fly", false}, {"flyleft", false}, {"flyright", false}, {"glide", false}},
     Then::Idle},
    {engine::Key::S,
     {{"idle", true}, {"walk", false}, {"turnleft", false}, {"turnright", false}, {"eat", false}}},
    {engine::Key::F,
     {{"attack", true}, {"fly", false}, {"flyleft", false}, {"flyright", false}, {"glide", false}},
     Then::Fly},
    {engine::Key::S,
     {{"glide", true}, {"fly", false}, {"attack", false}, {"flyleft", false}, {"flyright", false}}},
    {engine::Key::W, {{"fly", true}, {"glide", false}, {"flyleft", false}, {"flyright", false}}},
    {engine::Key::E, {{"eat", true}, {"idle", false}, {"glide", false}, {"fly", false}}},
    {engine::Key::Alpha0, {{"die", true}, {"idle", false}, {"eat", false}}},
    {engine::Key::A, {{"flyleft", true}, {"flyright", false}, {"fly", false}, {"glide", false}}},
    {engine::Key::D, {{"flyright", true}, {"flyleft", false}, {"fly", false}, {"glide", false}}},
    {engine::Key::A, {{"turnleft", true}, {"turnright", false}, {"walk", false}, {"idle", false}}},
    {engine::Key::D, {{"turnright", true}, {"turnleft", false}, {"walk", false}, {"idle", false}}},
};

// A key counts as held from the frame it goes down (a tap is down for that one frame only).
bool Held(const engine::Input& input, engine::Key key) {
    return input.GetKey(key) || input.GetKeyDown(key);
}

}  // namespace

void SnowyOwl::Describe(engine::Schema<SnowyOwl>& s) {
    s.field("speed", &SnowyOwl::speed).field("owl", &SnowyOwl::owl);
}

void SnowyOwl::Awake() {
    // An animator on this object replaces whatever owl held before; without one, that reference is
    // kept and only the warning is logged.
    if (auto* a = object().GetComponent<engine::Animator>())
        owl = engine::Ref<engine::Animator>(a);
    else
        engine::Log::Warningf("<color=yellow>SnowyOwl on {}: no animator of its own</color>",
                              object().Path());
}

void SnowyOwl::Update() {
    engine::Animator* animator = owl.get();
    if (!animator) return;
    const engine::Input& input = engine().input();
    // With W and S held together, the first W row sets walk on and idle off, the first S row
    // reverses both, the second S row sets glide on and fly off, and the second W row reverses
    // those. The owl ends with idle and fly on, walk and glide off.
    for (const KeyRow& row : kRows) {
        if (!Held(input, row.key)) continue;
        for (auto [name, value] : row.parameters) animator->SetBool(name, value);
        if (row.then == Then::Fly)
            StartRoutine(FlyRoutine());
        else if (row.then == Then::Idle)
            StartRoutine(IdleRoutine());
    }
    // Up and down within the card's space: toward a point over or under the card, as far out as the owl is.
    const float step = speed * engine().time().deltaTime;
    engine::Vec3& at = transform().localPosition;
    // Taken once, before either key moves the owl. At (0, 0, 2) with speed 0.2 and a 0.02 s frame,
    // step is 0.004 and d is 2, so Up heads for (0, 3, 2) and y becomes 0.012.
    const float d = glm::length(at);
    if (Held(input, engine::Key::Up)) at = engine::Lerp(at, engine::Vec3{0, 3, d}, step);
    if (Held(input, engine::Key::Down)) at = engine::Lerp(at, engine::Vec3{0, -0.5f, d}, step);
}

engine::Routine SnowyOwl::FlyRoutine() {
    co_await engine::Seconds{0.5f};
    // The animator is fetched again after the wait, since it may have gone in that half second.
    if (engine::Animator* a = owl.get()) {
        a->SetBool("fly", true);
        for (const char* name : {"walk", "takeoff", "attack", "glide", "idle"}) a->SetBool(name, false);
    }
}

engine::Routine SnowyOwl::IdleRoutine() {
    co_await engine::Seconds{0.5f};
    if (engine::Animator* a = owl.get()) {
        a->SetBool("idle", true);
        for (const char* name : {"takeoff", "landing", "glide"}) a->SetBool(name, false);
    }
}

void CameraLookAtOwl::Describe(engine::Schema<CameraLookAtOwl>& s) {
    s.field("target", &CameraLookAtOwl::target);
}

void CameraLookAtOwl::Update() {
    if (auto* t = target.get()) transform().LookAt(t->transform().position());
}

void LoopBehaviour::Describe(engine::Schema<LoopBehaviour>& s) {
    s.base<engine::StateBehaviour>();
    s.field("loopTimeMin", &LoopBehaviour::loopTimeMin)
        .field("loopTimeMax", &LoopBehaviour::loopTimeMax)
        .field("loopTime", &LoopBehaviour::loopTime)
        .field("timer", &LoopBehaviour::timer);
}

void LoopBehaviour::OnStateEnter(engine::Animator& animator) {
    // A trigger still set from an earlier visit could end this one at once.
    animator.ResetTrigger("EndLoop");
    // With the default range of 1 to 2, a random value of 0.25 gives a loopTime of 1.25 s; if the
    // state is entered at 10 s, timer holds the deadline, 11.25 s.
    loopTime = loopTimeMin + engine::Random::Value() * (loopTimeMax - loopTimeMin);
    timer = float(engine().time().time) + loopTime;
}

void LoopBehaviour::OnStateUpdate(engine::Animator& animator) {
    if (float(engine().time().time) > timer) animator.SetTrigger("EndLoop");
}

void AnimationDelay::Describe(engine::Schema<AnimationDelay>& s) {
    s.base<engine::StateBehaviour>();
    s.field("delayTime", &AnimationDelay::delayTime)
        .field("startTime", &AnimationDelay::startTime)
        .field("firstAnimation", &AnimationDelay::firstAnimation);
}

void AnimationDelay::OnStateEnter(engine::Animator&) {
    startTime = 0;
    played_ = false;
}

void AnimationDelay::OnStateUpdate(engine::Animator&) {
    // Despite its name, startTime counts the seconds since the state was entered.
    startTime += engine().time().deltaTime;
    if (played_ || delayTime > startTime) return;
    // Marked before the clip is looked up, so a missing clip is warned about once a visit and not
    // on each update.
    played_ = true;
    if (auto* clip = firstAnimation.get())
        clip->Play();
    else
        engine::Log::Warningf("<color=yellow>AnimationDelay on {}: no clip to play</color>", object().Path());
}
