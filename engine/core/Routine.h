#pragma once
// Routines are C++20 coroutines that run across frames.
//
//   Routine Blink() { co_await NextFrame{}; co_await Seconds{1.2f}; Until ready{[&] { return done; }};
//                     co_await ready; co_await EndOfFrame{}; co_await Other(); }
//
// Rules of suspension and ownership:
// - A Routine is lazy: calling a routine function only makes its frame. Component::StartRoutine takes
//   ownership, runs it synchronously up to its first wait and hands it to the engine's scheduler.
// - Only the innermost routine of a chain waits. `co_await Other()` starts Other at once (symmetric
//   transfer) and the caller resumes right after Other finishes, in the same frame. The chain's state
//   (what it waits for) lives in one RoutineRecord, shared by every frame of the chain.
// - NextFrame and Until resume after the Update phase of a later frame; Seconds counts scaled game time;
//   EndOfFrame resumes at the end of the current frame (or of the next, when awaited at the end of one).
// - The scheduler owns the outermost frame; each caller's temporary Routine owns its callee, so
//   destroying the outermost frame destroys the whole chain. Stopping a routine while it runs (from
//   inside itself) marks it; the scheduler destroys it as soon as it next suspends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class Engine;
struct RoutineRecord;
using RoutineId = std::uint64_t;

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<promise_type> caller;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return bool(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as part of the caller's chain.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct RoutineRecord {
    RoutineId id = 0;
    std::size_t slot = 0;       // index in the scheduler's list
    std::size_t ownerSlot = 0;  // index in the owner's own list, so stopping its routines needs no scan
    Component* owner = nullptr;
    Engine* engine = nullptr;
    Routine::Handle outer;
    Routine::Handle current;
    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;  // frame in which the wait began
    double resumeAt = 0;          // game or real time, for Seconds
    const std::function<bool()>* until = nullptr;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

// What a routine can wait for.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Unscaled time: ignores timeScale.
struct RealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// g++ 12 destroys temporaries of a `co_await` expression a second time when the routine is destroyed
// while it waits there, so an Until is named before it is awaited (awaiting a temporary one does not
// compile):   engine::Until ready{[p] { return p->done; }};  co_await ready;
// The same holds for arguments of a nested routine: pass named values, not temporaries that own memory.
struct Until {
    std::function<bool()> condition;
    Until& operator co_await() & { return *this; }
    void operator co_await() && = delete;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
