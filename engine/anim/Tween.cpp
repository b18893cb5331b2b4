/*
 * Runs tweens for an engine: a service created on first use holds a list of shared states, and the
 * Tween handles only watch them through weak pointers. On every animate phase Step hands each
 * unpaused tween its time slice; Advance turns the elapsed time into a loop number and a fraction,
 * ValueAt turns those into a value, and apply receives it. Ending a tween only marks it dead, and
 * the sweep at the end of Step removes it. The transform helpers at the bottom are ordinary tweens
 * whose apply function reads the start value on its first call.
 */
#include "engine/anim/Tween.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace detail {
struct TweenState {
    const void* target = nullptr;
    // Inputs are cleaned before they are stored: duration and delay are finite and not negative.
    float from = 0, to = 0, duration = 0;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    float delay = 0;
    int loops = 1;  // -1 forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool snapping = false;
    bool unscaled = false;
    bool paused = false;
    bool linked = false;
    Ref<SceneObject> link;
    std::uint64_t madeInFrame = 0;
    // Counts the delay too, so the time spent inside the loops is elapsed - delay.
    double elapsed = 0;
    bool dead = false;

    // The separate flag tells a tween that never had a link from one whose object is gone, since
    // the reference is empty in both cases.
    bool LinkLost() const { return linked && !link; }
};
}  // namespace detail

namespace {
using detail::TweenState;

// Maps 0..1 to 0..1 with the ends fixed. At p = 0.5 OutQuad gives 0.75, InSine about 0.29 and
// InOutSine 0.5.
float Eased(Ease ease, float p) {
    switch (ease) {
        case Ease::InOutSine:
            return -(std::cos(std::numbers::pi_v<float> * p) - 1.0f) / 2.0f;
        case Ease::OutQuad:
            return 1.0f - (1.0f - p) * (1.0f - p);
        case Ease::InSine:
            return 1.0f - std::cos(p * std::numbers::pi_v<float> / 2.0f);
        case Ease::Linear:
            break;
    }
    return p;
}

// A zero duration never counts as endless, because the loop number comes from dividing by the
// duration. Such a tween ends after its delay even with loops at -1.
bool Forever(const TweenState& s) {
    return s.loops < 0 && s.duration > 0;
}
int LoopCount(const TweenState& s) {
    return s.loops < 1 ? 1 : s.loops;
}

// The value `p` (0..1) of the way through loop `k`.
float ValueAt(const TweenState& s, long long k, float p) {
    // Going from 0 to 100, linear, with k = 1 and p = 0.25: Restart gives 25, Yoyo gives 75
    // because odd loops run backwards, and Incremental gives 125.
    float e = Eased(s.ease, p);
    float change = s.to - s.from;
    switch (s.loopType) {
        case LoopType::Yoyo:
            return k % 2 == 0 ? s.from + change * e : s.to - change * e;
        case LoopType::Incremental:
            return s.from + change * float(k) + change * e;
        case LoopType::Restart:
            break;
    }
    return s.from + change * e;
}

float EndValue(const TweenState& s) {
    if (Forever(s)) {
        // The clamp covers a kill during the delay, which counts as loop 0. With duration 1, no
        // delay and 2.5 seconds elapsed, k is 2, so an incremental tween from 0 to 100 ends at
        // 300.
        long long k = (long long)std::floor(std::max(0.0, s.elapsed - s.delay) / s.duration);
        return ValueAt(s, k, 1.0f);
    }
    // The last loop decides the end: a Yoyo with two loops finishes back at its start value.
    return ValueAt(s, LoopCount(s) - 1, 1.0f);
}

// Marking the tween dead before any callback runs makes a Kill from inside that callback return at
// once, so completion happens at most once. The caller must hold a shared pointer to the state, as
// it is still read here after the callbacks have been moved out.
void Finish(TweenState& s, bool complete) {
    if (s.dead) return;
    s.dead = true;
    if (!complete || s.LinkLost()) return;
    // Moved out first: the callbacks may make the tween's owner drop it.
    auto apply = std::move(s.apply);
    auto done = std::move(s.onComplete);
    if (apply) apply(s.snapping ? std::round(EndValue(s)) : EndValue(s));
    if (done) done();
}

void Advance(TweenState& s, float dt) {
    if (s.LinkLost()) {
        s.dead = true;
        return;
    }
    s.elapsed += dt;
    // Nothing is applied during the delay, which is what lets the transform helpers take their
    // start value after it.
    if (s.elapsed + 1e-6 < s.delay) return;
    double t = s.elapsed - s.delay;
    // A zero duration must leave here, before the divisions below. With duration 0.5 and 3 loops
    // the end is at 1.5 seconds, and the small tolerance keeps rounding in the summed time from
    // costing an extra frame.
    if (s.duration <= 0 || (!Forever(s) && t >= double(s.duration) * LoopCount(s) - 1e-6)) {
        Finish(s, true);
        return;
    }
    // With duration 2 and t = 5, k is 2 and p is 0.5: halfway through the third loop.
    long long k = (long long)std::floor(t / s.duration);
    float p = float((t - double(k) * s.duration) / s.duration);
    if (s.apply) {
        auto apply = s.apply;  // the call may kill this tween, which drops s.apply
        float v = ValueAt(s, k, p);
        apply(s.snapping ? std::round(v) : v);
    }
}

// Weak pointers keep this table from extending a service's life. A new engine at the address of a
// destroyed one finds an expired entry, which Of replaces.
std::map<Engine*, std::weak_ptr<Tweens>>& Services() {
    static std::map<Engine*, std::weak_ptr<Tweens>> services;
    return services;
}

}  // namespace

// ---- Tween ----

Tween& Tween::SetDelay(float seconds) {
    // NaN and infinity become no delay.
    if (auto s = state_.lock()) s->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto s = state_.lock()) {
        // Zero is stored as it is and plays once, see LoopCount.
        s->loops = loops < 0 ? -1 : loops;
        s->loopType = type;
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (auto s = state_.lock()) s->ease = ease;
    return *this;
}
Tween& Tween::SetSnapping(bool snap) {
    if (auto s = state_.lock()) s->snapping = snap;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    // An ended tween would never call the function, so it is not stored.
    if (auto s = state_.lock(); s && !s->dead) s->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (auto s = state_.lock()) s->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetLink(const Ref<SceneObject>& object) {
    if (auto s = state_.lock()) {
        // Linking to an empty reference counts as a lost link, so the next step ends the tween
        // without a callback.
        s->linked = true;
        s->link = object;
    }
    return *this;
}
Tween& Tween::Pause() {
    // Step skips a paused tween altogether, so its delay stands still as well.
    if (auto s = state_.lock()) s->paused = true;
    return *this;
}
Tween& Tween::Play() {
    if (auto s = state_.lock()) s->paused = false;
    return *this;
}
void Tween::Kill(bool complete) {
    if (auto s = state_.lock()) Finish(*s, complete);
}
bool Tween::IsActive() const {
    auto s = state_.lock();
    // A dead state can still be reachable until Step sweeps it out, so the flag has to be checked
    // too.
    return s && !s->dead;
}
const void* Tween::target() const {
    auto s = state_.lock();
    return s ? s->target : nullptr;
}

// ---- Tweens ----

Tweens& Tweens::Of(Engine& engine) {
    auto& services = Services();
    if (auto it = services.find(&engine); it != services.end())
        if (auto service = it->second.lock()) return *service;
    std::erase_if(services, [](auto& entry) { return entry.second.expired(); });
    // The phase hook owns the service, so it goes away with the engine.
    auto service = std::make_shared<Tweens>(engine);
    engine.AddPhaseHook(Phase::Animate, [service](Engine& e) {
        service->Step(e.time().deltaTime, e.time().unscaledDeltaTime, e.frameCount());
    });
    services[&engine] = service;
    return *service;
}

// The service's list owns the state, so a tween runs on when the returned handle is dropped. It is
// safe to call from a callback, because Step and the kill methods loop over copies of the list.
Tween Tweens::To(const void* target, float from, float to, float duration, std::function<void(float)> apply) {
    auto s = std::make_shared<TweenState>();
    s->target = target;
    s->from = from;
    s->to = to;
    s->duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    s->apply = std::move(apply);
    s->madeInFrame = engine_.frameCount();
    tweens_.push_back(s);
    return Tween(s);
}

Tween Tweens::DelayedCall(const void* target, float seconds, std::function<void()> fn) {
    // With no length and no apply function, the tween completes as soon as the delay is over, and
    // completion calls `fn`. Killing it with `complete` calls `fn` early.
    return To(target, 0, 1, 0, nullptr).SetDelay(seconds).OnComplete(std::move(fn));
}

int Tweens::Kill(const void* target, bool complete) {
    int n = 0;
    // A copy, because callbacks run by Finish may add tweens to the list. Those new ones are not
    // killed, and ones that a callback has already ended are not counted.
    auto current = tweens_;
    for (auto& s : current)
        if (!s->dead && s->target == target) {
            Finish(*s, complete);
            ++n;
        }
    return n;
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    auto current = tweens_;
    for (auto& s : current)
        if (!s->dead) {
            Finish(*s, complete);
            ++n;
        }
    return n;
}

bool Tweens::IsTweening(const void* target) const {
    // A lost link counts as ended here even before a step has marked the tween dead.
    for (auto& s : tweens_)
        if (!s->dead && s->target == target && !s->LinkLost()) return true;
    return false;
}

void Tweens::PlayAll() {
    // There is one pause flag per tween, so this also resumes tweens that were paused one by one.
    for (auto& s : tweens_) s->paused = false;
}

void Tweens::PauseAll() {
    for (auto& s : tweens_) s->paused = true;
}

int Tweens::activeCount() const {
    int n = 0;
    for (auto& s : tweens_) n += !s->dead && !s->LinkLost();
    return n;
}

void Tweens::Step(float scaledSeconds, float unscaledSeconds, std::uint64_t frame) {
    // Tweens made during this step wait for the next; killed ones are dropped after it.
    auto current = tweens_;
    for (auto& s : current) {
        if (s->dead || s->paused) continue;
        // A tween made earlier in this frame gets zero time: without a delay it applies its start
        // value now and begins counting in the next frame.
        float dt = s->madeInFrame == frame ? 0.0f : s->unscaled ? unscaledSeconds : scaledSeconds;
        Advance(*s, dt);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->dead; });
}

// ---- transform helpers ----

Tween RotateZ(Transform& transform, float degreesFrom, float degreesTo, float duration) {
    SceneObject& object = transform.object();
    Ref<SceneObject> link(&object);
    // Shared rather than captured by value, because Advance calls a fresh copy of the apply
    // function each step. All copies must see the angles stored by the first call.
    auto base = std::make_shared<std::optional<Vec3>>();
    return Tweens::Of(object.engine())
        .To(&transform, degreesFrom, degreesTo, duration,
            [link, base](float z) {
                SceneObject* o = link.get();
                if (!o) return;
                // x and y stay at what they were on the first call; only z is driven.
                if (!*base) *base = o->transform().localEulerAngles();
                o->transform().SetLocalEulerAngles({(*base)->x, (*base)->y, z});
            })
        .SetLink(link);
}

namespace {
// Shared body of MoveTo and ScaleTo. `read` and `write` are plain function pointers, so the
// lambdas passed in must capture nothing.
Tween Vec3Tween(Transform& transform, Vec3 end, float duration, Vec3 (*read)(Transform&),
                void (*write)(Transform&, const Vec3&)) {
    SceneObject& object = transform.object();
    Ref<SceneObject> link(&object);
    auto start = std::make_shared<std::optional<Vec3>>();
    // 0..1 of the way (beyond 1 for incremental loops).
    return Tweens::Of(object.engine())
        .To(&transform, 0, 1, duration,
            [link, start, end, read, write](float p) {
                SceneObject* o = link.get();
                if (!o) return;
                if (!*start) *start = read(o->transform());
                // From 2 to 10, p = 1.5 in the second incremental loop gives 14.
                write(o->transform(), **start + (end - **start) * p);
            })
        .SetLink(link);
}
}  // namespace

Tween RotateTo(Transform& transform, Vec3 degrees, float duration) {
    SceneObject& object = transform.object();
    Ref<SceneObject> link(&object);
    auto start = std::make_shared<std::optional<Quat>>();
    // The target is converted once, while the start rotation is read on the first apply.
    const Quat end = QuatFromEuler(degrees);
    return Tweens::Of(object.engine())
        .To(&transform, 0, 1, duration,
            [link, start, end](float p) {
                SceneObject* o = link.get();
                if (!o) return;
                if (!*start) *start = o->transform().localRotation;
                // glm::slerp turns the shorter way (it flips the end's sign when the dot product is negative).
                o->transform().localRotation = glm::normalize(glm::slerp(**start, end, p));
            })
        .SetLink(link);
}

Tween MoveTo(Transform& transform, Vec3 position, float duration) {
    return Vec3Tween(
        transform, position, duration, [](Transform& t) { return t.position(); },
        [](Transform& t, const Vec3& v) { t.SetPosition(v); });
}

Tween ScaleTo(Transform& transform, Vec3 scale, float duration) {
    return Vec3Tween(
        transform, scale, duration, [](Transform& t) { return t.localScale; },
        [](Transform& t, const Vec3& v) { t.localScale = v; });
}

}  // namespace engine
