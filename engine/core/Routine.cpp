/*
 * Passes control along a chain of coroutines and writes what the innermost one waits for into the
 * record they share. Awaiting a child hands it the record and makes it current; when the child
 * ends, its caller becomes current again and runs on. The wait types only fill in the record,
 * leaving the scheduler to decide when to resume.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.caller) {
        if (p.record) p.record->current = p.caller;
        return p.caller;
    }
    // No caller means the outermost frame has ended, so control goes back to whoever resumed the
    // chain.
    if (p.record) p.record->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
    // The whole chain stops: the scheduler destroys it when control returns.
    if (record) record->stopRequested = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    auto& child = handle_.promise();
    child.caller = caller;
    child.record = caller.promise().record;
    if (child.record) child.record->current = handle_;
    return handle_;
}

namespace {
// The record must be set before the first wait, since it is dereferenced unchecked.
RoutineRecord& RecordOf(Routine::Handle h) { return *h.promise().record; }
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& r = RecordOf(h);
    r.wait = WaitKind::NextFrame;
    r.waitFrame = r.engine->frameCount();
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Seconds;
    r.waitFrame = r.engine->frameCount();
    r.resumeAt = r.engine->time().time + seconds;
}

void RealSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& r = RecordOf(h);
    r.wait = WaitKind::RealSeconds;
    r.waitFrame = r.engine->frameCount();
    r.resumeAt = r.engine->time().unscaledTime + seconds;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& r = RecordOf(h);
    r.wait = WaitKind::EndOfFrame;
    // Awaited during the end-of-frame phase: the next frame's end.
    r.waitFrame = r.engine->frameCount() + (r.engine->inEndOfFramePhase() ? 1 : 0);
}

void Until::await_suspend(Routine::Handle h) const noexcept {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Until;
    r.waitFrame = r.engine->frameCount();
    // Only the address is kept, so the Until has to outlive the wait; a named local does, as it
    // lives in the coroutine's frame.
    r.until = &condition;
}

}  // namespace engine
