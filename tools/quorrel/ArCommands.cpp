// The front end's AR commands: what the scripted tracker sees (cards shown, lost, their status and
// pose), the user's fingers on the card content (pinch, drag), the app's pause, and expectations on
// scene objects (active, inactive, layer).
//
// `expect` is shared with the built-in commands: the AR forms wrap the command that is registered when
// they are installed and hand every other form to it. The wrapper is installed by AddArCommands and
// again by each AR command, in case the built-in table was filled after AddArCommands ran.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Gestures.h"
#include "platform/tracking/ScriptedBackend.h"
#include "platform/tracking/TrackingController.h"
#include "tools/quorrel/Player.h"

namespace quorrel {

void AddArCommands();

namespace {

constexpr const char* kExpectUsage = "expect scene|text|log|pref|active|inactive|layer ...";

// Marks the expect handler that is ours.
struct ArExpect {
    Player::Handler previous;
};
std::shared_ptr<ArExpect>& CurrentArExpect() {
    static std::shared_ptr<ArExpect> current;
    return current;
}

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

std::string Unquoted(std::string rest) {
    rest = Trim(rest);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

std::string ExpectAr(Player& p, const std::string& what, std::string rest) {
    if (what == "active" || what == "inactive") {
        const bool want = what == "active";
        const std::string path = Unquoted(rest);
        if (path.empty()) return "usage: expect active|inactive <object path>";
        bool exists = false;
        bool ok = p.Poll(
            [&] {
                auto* o = FindObject(p.engine(), path);
                exists = o != nullptr;
                return o ? o->activeInHierarchy() == want : !want;
            },
            p.expectTimeout);
        if (ok) return "";
        if (!exists) return fmt::format("no object '{}'", path);
        return fmt::format("'{}' is {}", path, want ? "inactive" : "active");
    }
    // expect layer <path> <n>: the path may hold spaces, the layer is the last word.
    rest = Trim(rest);
    auto space = rest.find_last_of(' ');
    if (space == std::string::npos) return "usage: expect layer <object path> <n>";
    const std::string path = Unquoted(rest.substr(0, space));
    int want = 0;
    try {
        want = std::stoi(rest.substr(space + 1));
    } catch (...) {
        return "usage: expect layer <object path> <n>";
    }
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

void InstallExpect() {
    const auto& table = Player::Commands();
    auto it = table.find("expect");
    auto& mine = CurrentArExpect();
    // Already ours, and the built-in one it wraps is in place.
    if (mine && it != table.end() && it->second.usage == kExpectUsage && mine->previous) return;
    auto wrapper = std::make_shared<ArExpect>();
    if (it != table.end() && it->second.usage != kExpectUsage)
        wrapper->previous = it->second.run;
    else if (mine)
        wrapper->previous = mine->previous;
    mine = wrapper;
    Player::AddCommand("expect", kExpectUsage, [wrapper](Player& p, const std::string& rest) -> std::string {
        std::string r = rest;
        std::string what = TakeWord(r);
        if (what == "active" || what == "inactive" || what == "layer") return ExpectAr(p, what, r);
        if (wrapper->previous) return wrapper->previous(p, rest);
        return std::string("usage: ") + kExpectUsage;
    });
}

platform::ScriptedBackend* Script(Player& p, std::string& error) {
    auto* script = platform::TrackingController::Of(p.engine()).scripted();
    if (!script) error = "the tracker does not run on the scripted backend";
    return script;
}

std::string Card(Player& p, const std::string& rest) {
    InstallExpect();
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
    if (verb == "show" || verb == "status") {
        std::string statusText = Trim(r);
        if (statusText.empty()) {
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
    p.RunFrames(2);  // the report, then the routines it starts
    return "";
}

engine::Vec2 ScreenCentre(Player& p) {
    auto& screen = p.engine().screen();
    return {float(screen.width) / 2, float(screen.height) / 2};
}

std::string Pinch(Player& p, const std::string& rest) {
    InstallExpect();
    float factor = 0;
    try {
        factor = std::stof(Trim(rest));
    } catch (...) {
        return "usage: pinch <factor>";
    }
    if (!(factor > 0)) return "usage: pinch <factor>   (a factor above 0)";
    auto& input = p.engine().input();
    input.multiTouchEnabled = true;
    auto touches = engine::PinchTouches(ScreenCentre(p), 100, factor);
    input.QueueTouches(touches);
    p.RunFrames(1);
    input.QueueTouches(engine::LiftedTouches(touches));
    p.RunFrames(30);  // lets dampened gestures settle
    return "";
}

std::string Drag(Player& p, const std::string& rest) {
    InstallExpect();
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
    static bool added = [] {
        Player::AddCommand("card", "card show|lose|status|pose <target> ...", Card);
        Player::AddCommand("pinch", "pinch <factor>", Pinch);
        Player::AddCommand("drag", "drag <dx> <dy>", Drag);
        Player::AddCommand("pause", "pause", [](Player& p, const std::string&) -> std::string {
            InstallExpect();
            p.engine().SetPaused(true);
            p.RunFrames(1);
            return "";
        });
        Player::AddCommand("resume", "resume", [](Player& p, const std::string&) -> std::string {
            InstallExpect();
            p.engine().SetPaused(false);
            p.RunFrames(1);
            return "";
        });
        return true;
    }();
    (void)added;
    InstallExpect();
}

}  // namespace quorrel
