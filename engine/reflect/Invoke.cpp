#include "engine/reflect/Invoke.h"

#include "engine/reflect/Registry.h"

namespace engine {

namespace {

Routine Repeat(Component* c, std::string op, float delay, float rate) {
    co_await Seconds{delay};
    for (;;) {
        if (!Registry::Instance().Call(*c, op, nullptr)) co_return;
        co_await Seconds{rate > 0 ? rate : 0.0f};
        if (rate <= 0) co_await NextFrame{};  // never more than once a frame
    }
}

}  // namespace

RoutineId InvokeRepeating(Component& c, std::string op, float delay, float rate) {
    return c.StartRoutine(Repeat(&c, std::move(op), delay, rate));
}

}  // namespace engine
