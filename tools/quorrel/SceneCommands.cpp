/*
 * Registers a command that seeds the engine's random source and an expectation that waits for an
 * object to reach a named animation state. The expectation first splits its text into object and
 * state, then searches the objects afresh in each poll, so the object may also appear while it
 * waits.
 */
#include "tools/quorrel/SceneCommands.h"

#include <fmt/format.h>

#include <cstdlib>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "tools/quorrel/Player.h"

namespace quorrel {

namespace {

using namespace engine;

std::string Seed(Player&, const std::string& rest) {
    std::string r = Trim(rest);
    char* end = nullptr;
    unsigned long n = std::strtoul(r.c_str(), &end, 10);
    // For "12x" the parse stops at the x, so *end is not zero and the text is refused.
    if (r.empty() || *end) return fmt::format("'{}' is not a seed (a whole number)", r);
    Random::Seed(std::uint32_t(n));
    return "";
}

// expect state <object> <state>: the animator on the object (a path, the end of one, or a name; the state is
// the last word when the name holds spaces, or quoted) is in that state.
std::string ExpectState(Player& p, const std::string& rest) {
    std::string r = Trim(rest);
    std::string path, want;
    if (!r.empty() && r.back() == '"') {
        // For a lone quote, size() - 2 wraps to a huge start, so rfind finds that same quote at 0
        // and the usage text is returned. A quoted state with no object before it ends the same
        // way.
        auto open = r.rfind('"', r.size() - 2);
        if (open == std::string::npos || open == 0) return "usage: expect state <object> <state>";
        // In `Owl "Fly Up"` the length is 12 and the opening quote is at 4, so 6 characters from
        // position 5 give Fly Up.
        want = r.substr(open + 1, r.size() - open - 2);
        path = Trim(r.substr(0, open));
    } else {
        // `Snowy Owl Idle` splits at the last space into the object Snowy Owl and the state Idle.
        auto space = r.find_last_of(" \t");
        if (space == std::string::npos) return "usage: expect state <object> <state>";
        want = r.substr(space + 1);
        path = Trim(r.substr(0, space));
    }
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    std::string got = "(no animator)";
    bool ok = p.Poll(
        [&] {
            SceneObject* found = nullptr;
            p.engine().ForEachObject(
                [&](SceneObject& o) {
                    if (found || o.destroyPending()) return;
                    const std::string full = o.Path();
                    // The character before the match must be a slash: Arm/Hand fits Robot/Arm/Hand
                    // but not Robot/LeftArm/Hand. The size test comes first, so that the index
                    // before the tail exists.
                    bool tail = full.size() > path.size() &&
                                full.compare(full.size() - path.size(), path.size(), path) == 0 &&
                                full[full.size() - path.size() - 1] == '/';
                    // The first match wins; the visit goes on, but later objects return at the
                    // top.
                    if (full == path || o.name() == path || tail) found = &o;
                },
                true);
            auto* animator = found ? found->GetComponent<Animator>() : nullptr;
            // Without an animator, a single-clip animation's current clip stands for its state.
            auto* animation = found && !animator ? found->GetComponent<Animation>() : nullptr;
            if (!found)
                got = "(no object)";
            else if (animator)
                got = animator->currentState();
            else if (animation)
                got = animation->clipName;
            return (animator && animator->currentState() == want) ||
                   (animation && animation->clipName == want);
        },
        p.expectTimeout);
    return ok ? "" : fmt::format("the animator of '{}' is in {}, not {}", path, got, want);
}

}  // namespace

void AddSceneCommands() {
    static bool added = [] {
        Player::AddCommand("seed", "seed <n>   (the engine's random source)", Seed);
        Player::AddExpectation("state", "expect state <object> <state>", ExpectState);
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
