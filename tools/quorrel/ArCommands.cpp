// The front end's AR commands: what the scripted tracker sees (cards shown, lost, their status and
// pose), the user's fingers on the card content (pinch, drag), the app's pause, and expectations on
// scene objects (active, inactive, layer).

#include "tools/quorrel/ArCommands.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Gestures.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/ScriptedBackend.h"
#include "platform/tracking/TrackingController.h"
#include "tools/quorrel/Player.h"

namespace quorrel {
namespace {

// Tries the full path first and falls back to the bare name only when no path matches, so a path
// always wins over an object that merely has that name. Among several matches the first one
// visited is returned. Inactive objects are included, those waiting to be destroyed are not.
engine::SceneObject* FindObject(engine::Engine& engine, const std::string& path) {
    engine::SceneObject* found = nullptr;
    engine.ForEachObject(
        [&](engine::SceneObject& o) {
            if (!found && !o.destroyPending() && o.Path() == path) found = &o;
        },
        /*includeInactive=*/true);
    if (!found)
        engine.ForEachObject(
            [&](engine::SceneObject& o) {
                if (!found && !o.destroyPending() && o.name() == path) found = &o;
            },
            true);
    return found;
}

// Strips one surrounding pair of quotes. The length check matters for a single quote character,
// which is both front and back and is left as it is.
std::string Unquoted(std::string rest) {
    rest = Trim(rest);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

// Returns an empty text when the expectation holds and the message to show otherwise. Any `what`
// other than active or inactive is handled as a layer check.
std::string ExpectAr(Player& p, const std::string& what, std::string rest) {
    if (what == "active" || what == "inactive") {
        const bool want = what == "active";
        const std::string path = Unquoted(rest);
        if (path.empty()) return "usage: expect active|inactive <object path>";
        bool exists = false;
        // The object is looked up again on each try, because it may be created, renamed or
        // destroyed in the frames that pass while polling.
        bool ok = p.Poll(
            [&] {
                auto* o = FindObject(p.engine(), path);
                exists = o != nullptr;
                // An object that does not exist counts as inactive, so `expect inactive` also
                // holds once the object has been destroyed.
                return o ? o->activeInHierarchy() == want : !want;
            },
            p.expectTimeout);
        if (ok) return "";
        // Only `expect active` can get here without an object, since a missing one already
        // satisfies the other form.
        if (!exists) return fmt::format("no object '{}'", path);
        return fmt::format("'{}' is {}", path, want ? "inactive" : "active");
    }
    // expect layer <path> <n>: the path may hold spaces, the layer is the last word.
    rest = Trim(rest);
    // For `Root/My Card 5` the last space parts the path `Root/My Card` from the layer 5. The trim
    // above keeps a trailing space from being taken for that separator.
    auto space = rest.find_last_of(' ');
    if (space == std::string::npos) return "usage: expect layer <object path> <n>";
    const std::string path = Unquoted(rest.substr(0, space));
    int want = 0;
    try {
        want = std::stoi(rest.substr(space + 1));
    } catch (...) {
        return "usage: expect layer <object path> <n>";
    }
    // -1 stands for "no such object", which lets the messages below tell a missing object from one
    // on the wrong layer.
    int got = -1;
    bool ok = p.Poll(
        [&] {
            auto* o = FindObject(p.engine(), path);
            got = o ? o->layer() : -1;
            return got == want;
        },
        p.expectTimeout);
    if (ok) return "";
    if (got < 0) return fmt::format("no object '{}'", path);
    return fmt::format("'{}' is on layer {}, not {}", path, got, want);
}

// Statuses and positions can be set by hand only on the scripted backend. With another backend
// this returns null and fills `error`, which the caller passes on as its reply.
platform::ScriptedBackend* Script(Player& p, std::string& error) {
    auto* script = platform::TrackingController::Of(p.engine()).scripted();
    if (!script) error = "the tracker does not run on the scripted backend";
    return script;
}

// A typing error in a script would otherwise wait in vain: only cards of a loaded dataset are accepted
// ("dataset/target" names one dataset's card).
bool KnownTarget(Player& p, const std::string& target, std::string& error) {
    // The names are collected during the search, so that a refusal can list what would have been
    // accepted. An empty list afterwards gives the message about no loaded dataset.
    std::string names;
    for (auto* t : platform::TrackingController::Of(p.engine()).Targets()) {
        // Target "one" of dataset "cards" answers to both `one` and `cards/one`; the short form
        // matches that name in any dataset.
        if (t->targetName() == target || t->dataSetName() + "/" + t->targetName() == target) return true;
        if (names.find(t->targetName()) == std::string::npos)
            names += (names.empty() ? "" : ", ") + t->targetName();
    }
    error = names.empty() ? fmt::format("no card '{}': no dataset is loaded", target)
                          : fmt::format("no card '{}' (the cards are {})", target, names);
    return false;
}

// The words are taken off `r` one at a time, so what is left after the target is the verb's own
// argument. Target and backend are checked before the verb, and every refusal returns before a
// frame is run.
std::string Card(Player& p, const std::string& rest) {
    std::string r = rest;
    const std::string verb = TakeWord(r);
    const std::string target = TakeWord(r);
    const char* usage =
        "usage: card show <target> [status] | card lose <target> | card status <target> <0..4> | "
        "card pose <target> <x> <y> <z>";
    if (target.empty()) return usage;
    std::string error;
    auto* script = Script(p, error);
    if (!script) return error;
    if (!KnownTarget(p, target, error)) return error;
    if (verb == "show" || verb == "status") {
        std::string statusText = Trim(r);
        if (statusText.empty()) {
            // `card show one` may leave out the status and gets the default, but `card status one`
            // has nothing to do without it.
            if (verb == "status") return usage;
            statusText = "3";
        }
        auto status = platform::ParseStatus(statusText);
        if (!status) return fmt::format("'{}' is not a status (0..4 or a status name)", statusText);
        script->SetStatus(target, *status);
    } else if (verb == "lose") {
        script->SetStatus(target, platform::TrackingStatus::NoPose);
    } else if (verb == "pose") {
        float xyz[3];
        // All three numbers are read before the position is set, so `card pose one 0 0` answers
        // with the usage and leaves the card where it was.
        for (float& v : xyz) {
            std::string word = TakeWord(r);
            try {
                v = std::stof(word);
            } catch (...) {
                return usage;
            }
        }
        script->SetPosition(target, {xyz[0], xyz[1], xyz[2]});
    } else {
        return usage;
    }
    // The frame that reports it. What the report starts (a content load) goes on in later frames, which
    // an `expect` waits for; the screen shows the card-loading indicator meanwhile.
    p.RunFrames(1);
    return "";
}

engine::Vec2 ScreenCentre(Player& p) {
    auto& screen = p.engine().screen();
    return {float(screen.width) / 2, float(screen.height) / 2};
}

std::string Pinch(Player& p, const std::string& rest) {
    float factor = 0;
    try {
        factor = std::stof(Trim(rest));
    } catch (...) {
        return "usage: pinch <factor>";
    }
    // Written as a negation so that NaN is refused too: std::stof accepts "nan", and a test for
    // `factor <= 0` would let it through.
    if (!(factor > 0)) return "usage: pinch <factor>   (a factor above 0)";
    auto& input = p.engine().input();
    // A pinch takes two fingers, so touches beyond the first must be enabled. The setting is left
    // on afterwards.
    input.multiTouchEnabled = true;
    auto touches = engine::PinchTouches(ScreenCentre(p), 100, factor);
    input.QueueTouches(touches);
    // The fingers get a frame of their own before the lift is queued, so that the gesture and its
    // end do not fall into the same frame.
    p.RunFrames(1);
    input.QueueTouches(engine::LiftedTouches(touches));
    p.RunFrames(30);  // lets dampened gestures settle
    return "";
}

// Both distances are read before any touch is queued, so a typing error leaves the input alone.
// The drag is laid out from the middle of the screen, then lifted and given 30 frames to settle,
// just like a pinch.
std::string Drag(Player& p, const std::string& rest) {
    std::string r = rest;
    float dx = 0, dy = 0;
    try {
        dx = std::stof(TakeWord(r));
        dy = std::stof(TakeWord(r));
    } catch (...) {
        return "usage: drag <dx> <dy>";
    }
    auto& input = p.engine().input();
    auto touches = engine::DragTouches(ScreenCentre(p), {dx, dy});
    input.QueueTouches(touches);
    p.RunFrames(1);
    input.QueueTouches(engine::LiftedTouches(touches));
    p.RunFrames(30);
    return "";
}

}  // namespace

void AddArCommands() {
    // The initialiser of a local static runs once, on the first call, so calling this again does
    // not register the commands twice.
    static bool added = [] {
        Player::AddCommand("card", "card show|lose|status|pose <target> ...", Card);
        Player::AddCommand("pinch", "pinch <factor>", Pinch);
        Player::AddCommand("drag", "drag <dx> <dy>", Drag);
        Player::AddCommand("pause", "pause", [](Player& p, const std::string&) -> std::string {
            p.engine().SetPaused(true);
            // One frame runs so that the app meets the pause before the next command does
            // anything.
            p.RunFrames(1);
            return "";
        });
        Player::AddCommand("resume", "resume", [](Player& p, const std::string&) -> std::string {
            p.engine().SetPaused(false);
            p.RunFrames(1);
            return "";
        });
        // The three expectations share ExpectAr, and the word given here picks its branch.
        Player::AddExpectation("active", "expect active <object path>",
                               [](Player& p, const std::string& rest) { return ExpectAr(p, "active", rest); });
        Player::AddExpectation("inactive", "expect inactive <object path>",
                               [](Player& p, const std::string& rest) { return ExpectAr(p, "inactive", rest); });
        Player::AddExpectation("layer", "expect layer <object path> <n>",
                               [](Player& p, const std::string& rest) { return ExpectAr(p, "layer", rest); });
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
