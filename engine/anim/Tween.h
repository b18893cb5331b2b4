#pragma once
// Tweens: a value moved from one float to another over time, handed each frame to an `apply`
// function. One Tweens service per engine, stepped in the animate phase by scaled time (or unscaled,
// with SetUpdate(true)).
//
//   Tweens::Of(engine).To(&icon, 0, 100, 1, [&](float z) { ... }).SetLoops(-1, LoopType::Incremental);
//
// Timing: a tween starts counting at the first frame after it was made (like a routine's wait); its
// delay comes once, before the first loop. A tween with a link is killed, without touching anything,
// as soon as the linked object is gone. Callbacks (apply, OnComplete) may start and kill tweens.
//
// Tween is a handle: copies refer to the same tween, and every call on a handle whose tween has ended
// or was killed does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class SceneObject;
struct Transform;

enum class LoopType { Restart, Yoyo, Incremental };
enum class Ease { Linear, InOutSine, OutQuad, InSine };

namespace detail {
struct TweenState;
}

class Tween {
  public:
    Tween() = default;

    Tween& SetDelay(float seconds);
    // `loops` plays in all; -1 repeats forever. Restart jumps back to the start, Yoyo runs back and
    // forth, Incremental adds the same change again each loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease);
    // Values handed to `apply` are rounded to whole units.
    Tween& SetSnapping(bool snap);
    // Called once when the last loop ends, or on Kill(true).
    Tween& OnComplete(std::function<void()> fn);
    // true: steps by unscaled time, so it runs while the game's time scale is 0.
    Tween& SetUpdate(bool unscaled);
    // Ends the tween, untouched, when `object` is destroyed.
    Tween& SetLink(const Ref<SceneObject>& object);
    Tween& Pause();
    Tween& Play();
    // Ends it now. With `complete` it first jumps to its end value (the end of the current loop when it
    // loops forever) and calls OnComplete.
    void Kill(bool complete = false);

    bool IsActive() const;
    const void* target() const;

  private:
    friend class Tweens;
    explicit Tween(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::TweenState> state_;
};

class Tweens {
  public:
    // The service of `engine`, made and hooked into its animate phase on first use.
    static Tweens& Of(Engine& engine);

    // `target` is only a key for Kill and IsTweening; `apply` may be empty (a timer).
    Tween To(const void* target, float from, float to, float duration, std::function<void(float)> apply);
    // Calls `fn` after `seconds`.
    Tween DelayedCall(const void* target, float seconds, std::function<void()> fn);

    // Each returns how many tweens it ended.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const void* target) const;
    void PlayAll();
    void PauseAll();
    int activeCount() const;

    // Advances every tween; called by the animate phase.
    void Step(float scaledSeconds, float unscaledSeconds, std::uint64_t frame);

    explicit Tweens(Engine& engine) : engine_(engine) {}

  private:
    Engine& engine_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

// Transform tweens, linked to the transform's object and keyed by the transform. They take their
// start value when they start (after any delay).
// The local rotation's z angle, by the plain angle difference (from 0 to 720 turns twice).
Tween RotateZ(Transform& transform, float degreesFrom, float degreesTo, float duration);
// The local rotation to the Euler angles `degrees`, the shortest way round (a spherical blend of the
// rotations, so (0, 0, 350) reaches (0, 0, 10) through 0 rather than back through 180).
Tween RotateTo(Transform& transform, Vec3 degrees, float duration);
// The world position.
Tween MoveTo(Transform& transform, Vec3 position, float duration);
// The local scale.
Tween ScaleTo(Transform& transform, Vec3 scale, float duration);

}  // namespace engine
