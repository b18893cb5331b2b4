#include "tools/quorrel/SceneCommands.h"

#include <fmt/format.h>

#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/reflect/Registry.h"
#include "tools/quorrel/Player.h"

namespace quorrel {

namespace {

using namespace engine;

std::string PressKey(Player& p, const std::string& rest) {
    std::string name = Trim(rest);
    engine::Key key;
    if (!KeyFromName(name, key)) return fmt::format("no key is named '{}' (letters, digits, Return, Space, Up, ...)", name);
    p.engine().input().QueueKeyDown(key);
    p.RunFrames(1);
    return "";
}

std::string Seed(Player&, const std::string& rest) {
    std::string r = Trim(rest);
    char* end = nullptr;
    unsigned long n = std::strtoul(r.c_str(), &end, 10);
    if (r.empty() || *end) return fmt::format("'{}' is not a seed (a whole number)", r);
    Random::Seed(std::uint32_t(n));
    return "";
}

// A field's value as a script writes it: strings bare, everything else as JSON.
std::string Shown(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::string ExpectField(Player& p, const std::string& rest) {
    std::string r = rest;
    std::string type = TakeWord(r);
    std::string field = TakeWord(r);
    std::string want = r;
    if (want.size() >= 2 && want.front() == '"' && want.back() == '"') want = want.substr(1, want.size() - 2);
    if (type.empty() || field.empty()) return "usage: expect field <Type> <field> <value>";
    std::string got = "(no active " + type + ")";
    bool ok = p.Poll(
        [&] {
            bool matched = false;
            p.engine().ForEachObject(
                [&](SceneObject& o) {
                    if (matched || o.destroyPending()) return;
                    Component* c = Registry::Instance().FindComponent(o, type);
                    if (!c || !c->IsActiveAndEnabled()) return;
                    Json v = Registry::Instance().GetField(*c, field);
                    got = v.is_null() ? "(no field " + field + ")" : Shown(v);
                    Json wanted = Json::parse(want, nullptr, false);
                    matched = got == want || (!wanted.is_discarded() && wanted == v) ||
                              (v.is_number() && !wanted.is_discarded() && wanted.is_number() &&
                               std::abs(v.get<double>() - wanted.get<double>()) < 1e-4);
                },
                false);
            return matched;
        },
        p.expectTimeout);
    return ok ? "" : fmt::format("{}.{} is {}, not {}", type, field, got, want);
}

}  // namespace

void AddSceneCommands() {
    static bool added = [] {
        Player::AddCommand("key", "key <name>   (a letter, a digit, Return, Space, Up, Down, Left, Right, ...)", PressKey);
        Player::AddCommand("seed", "seed <n>   (the engine's random source)", Seed);
        Player::AddExpectation("field", "expect field <Type> <field> <value>", ExpectField);
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
