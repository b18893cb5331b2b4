/*
 * Runs script lines against a session: Run takes a line's first word, finds its handler in a table
 * shared by all Players and passes on the rest. A handler returns an empty string for success,
 * otherwise the error text. Handlers act on controls, input or components and let game time pass
 * through RunFrames or Poll, which both advance by Step and end early once a quit is requested.
 * The expect command checks the outcome, waiting up to expectTimeout for its built-in kinds, and
 * moves the mark from which the next log check searches.
 */
#include "tools/quorrel/Player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

#include "engine/log/Log.h"
#include "engine/net/Net.h"
#include "engine/reflect/Registry.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace quorrel {

using namespace engine;

std::string Trim(std::string s) {
    // The unsigned char parameter matters: std::isspace is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Cuts the first word off rest and leaves the remainder trimmed, with its own quotes intact.
// Quotes make several words one: from `"First name" Ada` it returns First name and leaves Ada.
// There are no escapes inside quotes, and an unclosed quote takes everything to the end. An empty
// result means that no word was left, or an empty pair of quotes.
std::string TakeWord(std::string& rest) {
    rest = Trim(rest);
    std::string word;
    if (!rest.empty() && rest.front() == '"') {
        auto close = rest.find('"', 1);
        if (close == std::string::npos) close = rest.size();
        word = rest.substr(1, close - 1);
        rest = close < rest.size() ? rest.substr(close + 1) : std::string();
    } else {
        auto space = rest.find_first_of(" \t");
        word = rest.substr(0, space);
        rest = space == std::string::npos ? std::string() : rest.substr(space + 1);
    }
    rest = Trim(rest);
    return word;
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

std::string Unquote(std::string s) {
    s = Trim(s);
    // Removes one outer pair at most; the size test keeps a lone quote mark from counting as both
    // ends. Blanks inside the quotes survive, so quoting is how a script gives text that starts or
    // ends with a space.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// A local static is built on first use, so commands can be added before any Player exists, even
// during static initialisation.
std::map<std::string, Player::Command>& Table() {
    static std::map<std::string, Player::Command> table;
    return table;
}

std::map<std::string, Player::Command>& Expectations() {
    static std::map<std::string, Player::Command> table;
    return table;
}

std::string ExpectUsage() {
    std::string usage = "expect scene|text|log|pref|field";
    for (auto& [kind, e] : Expectations()) usage += "|" + kind;
    return usage + " ...";
}

// The text a control shows: its own or its children's first text.
std::string ShownText(SceneObject& o) {
    // A control without a Text gives an empty string, which never equals a query because empty
    // queries are refused before matching.
    if (auto* t = o.GetComponentInChildren<Text>()) return StripColourTags(t->text);
    return std::string();
}

// The first active and enabled component of a registered type, in scene order.
Component* FirstActiveComponent(Engine& engine, const std::string& type) {
    Component* found = nullptr;
    engine.ForEachObject(
        [&](SceneObject& o) {
            // The visit goes on after a match, so this test is what keeps the first one. An object
            // whose component is disabled is passed over and the search continues with later
            // objects.
            if (found || o.destroyPending()) return;
            if (Component* c = Registry::Instance().FindComponent(o, type); c && c->IsActiveAndEnabled())
                found = c;
        },
        false);
    return found;
}

}  // namespace

// A name added twice keeps the later usage and handler.
void Player::AddCommand(const std::string& name, std::string usage, Handler run) {
    Table()[name] = {std::move(usage), std::move(run)};
}
const std::map<std::string, Player::Command>& Player::Commands() {
    return Table();
}
void Player::AddExpectation(const std::string& kind, std::string usage, Handler run) {
    // These kinds are handled by name in the expect command before the added ones are looked up,
    // so a handler under such a name would never run; it is dropped here.
    if (kind == "scene" || kind == "text" || kind == "log" || kind == "pref" || kind == "field") return;
    Expectations()[kind] = {std::move(usage), std::move(run)};
}

void Player::RunFrames(int n) {
    // The quit request is asked before each frame, so a quit in the middle of a long wait ends it
    // at the next frame.
    for (int i = 0; i < n && !quitRequested(); ++i) Step();
}

// Real time is kept to at least a quarter of game time: downloads, checksums and file syncs take real
// time, and a script's frames would otherwise race through an expectation's seconds of game time before
// they are done. At 60 frames per second in real time (the terminal) this never waits.
void Player::Step() {
    session_.engine().Frame(Session::kFrameTime);
    gameSeconds_ += Session::kFrameTime;
    // Due time counts from the start, not from the previous frame, so real time already spent in
    // slow frames is credited. With a share of a quarter, 8 s of game time are due 2 s after the
    // start: at 1.5 s this waits half a second, at 2.5 s not at all.
    auto due = started_ + std::chrono::duration<double>(gameSeconds_ * kRealTimeShare);
    // The wait keeps the app's downloads moving.
    if (auto now = std::chrono::steady_clock::now(); now < due)
        session_.engine().net().Wait(std::chrono::duration<double>(due - now).count());
}

bool Player::Poll(const std::function<bool()>& done, double seconds) {
    // Rounded up, so a short positive timeout still allows one frame. The condition is tested
    // before the first step and again after the last: with 2 frames it is asked up to three times
    // and Step runs twice. Zero seconds means one test and no step.
    int frames = int(std::ceil(seconds / Session::kFrameTime));
    for (int i = 0;; ++i) {
        if (done()) return true;
        if (i >= frames || quitRequested()) return false;
        Step();
    }
}

std::string Player::RenderScreen() {
    return ScreenText::Join(screen_.Render(session_.engine()));
}

// Resolves what a script typed to one active control. The get callback returns the wanted kind of
// component on an object, which lets the same search serve buttons, fields, sliders and toggles;
// kind is only the word used in errors. On failure it returns null with error set.
Component* Player::FindControlByQuery(const std::string& rawQuery,
                                      const std::function<Component*(SceneObject&)>& get, const char* kind,
                                      std::string& error) {
    std::string query = Unquote(rawQuery);
    if (query.empty()) {
        error = fmt::format("which {}?", kind);
        return nullptr;
    }
    // A handle from the screen.
    screen_.Render(session_.engine());
    // The render just before brings the handles up to date with the current screen. The check
    // through get makes sure that the handle belongs to the wanted kind; a slider's handle given
    // to tap falls through and is tried as ordinary text.
    if (Component* c = screen_.Lookup(query))
        if (get(c->object()) == c) return c;

    // Collected once in scene order, so within each matching step below the earliest control wins.
    // Objects about to be destroyed are left out.
    std::vector<Component*> all;
    session_.engine().ForEachObject(
        [&](SceneObject& o) {
            if (o.destroyPending()) return;
            if (Component* c = get(o); c && c->IsActiveAndEnabled()) all.push_back(c);
        },
        false);
    auto pick = [&](auto&& match) -> Component* {
        for (Component* c : all)
            if (match(*c)) return c;
        return nullptr;
    };
    Component* found = nullptr;
    // From here the match loosens step by step: full path, object name, exact shown text, the same
    // ignoring case, then part of the shown text. A stricter match wins over an earlier control:
    // for "play", a button showing PLAY is chosen even if one showing Play again comes before it.
    if (query.find('/') != std::string::npos)
        found = pick([&](Component& c) { return c.object().Path() == query; });
    if (!found) found = pick([&](Component& c) { return c.object().name() == query; });
    if (!found) found = pick([&](Component& c) { return ShownText(c.object()) == query; });
    if (!found) found = pick([&](Component& c) { return Lower(ShownText(c.object())) == Lower(query); });
    if (!found)
        found = pick([&](Component& c) {
            return !query.empty() && Lower(ShownText(c.object())).find(Lower(query)) != std::string::npos;
        });
    if (!found) error = fmt::format("no active {} matches '{}'", kind, query);
    return found;
}

// ---- the built-in commands ----

struct BuiltinCommands {
    static void Add() {
        Player::AddCommand("tap", "tap <button>", [](Player& p, const std::string& rest) -> std::string {
            std::string error;
            // The whole rest is the query, so a button's text with spaces needs no quotes. The
            // other control commands follow the same pattern: find, refuse if not interactable,
            // act, then run a frame so that the app can respond before the next line.
            Button* b = p.FindControl<Button>(rest, "button", error);
            if (!b) return error;
            if (!Interactable(*b))
                return fmt::format("the button '{}' is not interactable", b->object().Path());
            b->Tap();
            p.RunFrames(1);
            return "";
        });
        Player::AddCommand(
            "type", "type <field> <text>", [](Player& p, const std::string& rest) -> std::string {
                std::string text = rest;
                // Only the first word names the field, so a field name with spaces must be quoted;
                // everything after it is the text.
                std::string field = TakeWord(text);
                std::string error;
                InputField* f = p.FindControl<InputField>(field, "input field", error);
                if (!f) return error;
                if (!Interactable(*f))
                    return fmt::format("the input field '{}' is not interactable", f->object().Path());
                f->SetText(Unquote(text));
                f->Submit();
                p.RunFrames(1);
                return "";
            });
        Player::AddCommand(
            "slide", "slide <slider> <value>", [](Player& p, const std::string& rest) -> std::string {
                std::string r = Trim(rest);
                // Splits at the last blank, so the slider's name may hold spaces without quotes:
                // "slide Music volume 0.5" looks for Music volume and sets 0.5.
                auto space = r.find_last_of(" \t");
                if (space == std::string::npos) return "usage: slide <slider> <value>";
                std::string valueText = r.substr(space + 1);
                char* end = nullptr;
                float value = std::strtof(valueText.c_str(), &end);
                // strtof stops at the first character it cannot use, so anything left at end, as
                // in 0.5x, refuses the value.
                if (valueText.empty() || *end) return fmt::format("'{}' is not a number", valueText);
                std::string error;
                Slider* s = p.FindControl<Slider>(r.substr(0, space), "slider", error);
                if (!s) return error;
                if (!Interactable(*s))
                    return fmt::format("the slider '{}' is not interactable", s->object().Path());
                s->SetValue(value);
                p.RunFrames(1);
                return "";
            });
        Player::AddCommand(
            "toggle", "toggle <toggle>", [](Player& p, const std::string& rest) -> std::string {
                std::string error;
                Toggle* t = p.FindControl<Toggle>(rest, "toggle", error);
                if (!t) return error;
                if (!Interactable(*t))
                    return fmt::format("the toggle '{}' is not interactable", t->object().Path());
                t->Flip();
                p.RunFrames(1);
                return "";
            });
        Player::AddCommand("key", "key <name>", [](Player& p, const std::string& rest) -> std::string {
            std::string name = Trim(rest);
            Key key;
            if (!KeyFromName(name, key))
                return fmt::format(
                    "'{}' is not a key: a letter, a digit, Return, Escape, Space, Backspace, Tab or an arrow "
                    "(Left, Right, Up, Down)",
                    name);
            // A letter or a digit is also typed text, as the keyboard gives it.
            if (name.size() == 1) p.engine().input().QueueText(name);
            // Press and release are queued with a frame between them, so the app gets a frame in
            // which the key is down before it goes up.
            p.engine().input().QueueKeyDown(key);
            p.RunFrames(1);
            p.engine().input().QueueKeyUp(key);
            p.RunFrames(1);
            return "";
        });
        Player::AddCommand("back", "back", [](Player& p, const std::string&) -> std::string {
            p.engine().input().QueueKeyDown(Key::Escape);
            p.RunFrames(1);
            return "";
        });
        Player::AddCommand("wait", "wait <seconds>", [](Player& p, const std::string& rest) -> std::string {
            char* end = nullptr;
            std::string r = Trim(rest);
            double s = std::strtod(r.c_str(), &end);
            if (r.empty() || *end || s < 0) return fmt::format("'{}' is not a number of seconds", r);
            // Rounded to the nearest whole frame, so a wait shorter than half a frame runs none.
            p.RunFrames(int(std::lround(s / Session::kFrameTime)));
            return "";
        });
        Player::AddCommand("frames", "frames <n>", [](Player& p, const std::string& rest) -> std::string {
            char* end = nullptr;
            std::string r = Trim(rest);
            long n = std::strtol(r.c_str(), &end, 10);
            if (r.empty() || *end || n < 0) return fmt::format("'{}' is not a number of frames", r);
            p.RunFrames(int(n));
            return "";
        });
        Player::AddCommand("scene", "scene <name>", [](Player& p, const std::string& rest) -> std::string {
            std::string name = Unquote(rest);
            auto op = p.engine().scenes().LoadSceneAsync(name);
            // The condition also ends on failure, so a load that fails is reported at once instead
            // of using up the timeout. Running out of time or a quit gives the same message, with
            // the load's own error added if there is one.
            if (!p.Poll([&] { return op->isDone || op->failed; }, p.expectTimeout) || op->failed)
                return fmt::format("the scene '{}' could not be loaded{}", name,
                                   op->error.empty() ? "" : ": " + op->error);
            return "";
        });
        Player::AddCommand("call", "call <Type> <Operation> [arg]",
                           [](Player& p, const std::string& rest) -> std::string {
                               std::string r = rest;
                               std::string type = TakeWord(r);
                               std::string op = TakeWord(r);
                               if (type.empty() || op.empty()) return "usage: call <Type> <Operation> [arg]";
                               Component* target = FirstActiveComponent(p.engine(), type);
                               if (!target) return fmt::format("no active component of type {}", type);
                               bool ok;
                               if (r.empty()) {
                                   ok = Registry::Instance().Call(*target, op, nullptr);
                               } else {
                                   Json arg = Json::parse(r, nullptr, false);
                                   // The argument is read as JSON first, and text that does not
                                   // parse is passed as a string: 3 arrives as a number, hello as
                                   // the string hello. To pass the text 3 or true, put it in
                                   // quotes, which makes it a JSON string.
                                   if (arg.is_discarded()) arg = Unquote(r);
                                   ok = Registry::Instance().Call(*target, op, &arg);
                               }
                               if (!ok) return fmt::format("{}.{} failed (see the log)", type, op);
                               p.RunFrames(1);
                               return "";
                           });
        Player::AddCommand(
            "expect", "expect scene|text|log|pref|field ...",
            [](Player& p, const std::string& rest) -> std::string {
                std::string r = rest;
                std::string what = TakeWord(r);
                std::string error;
                // The whole rest as one text, for scene, text and log. The pref and field checks
                // take their leading words off r first and then read want again.
                std::string want = Unquote(r);
                bool ok = false;
                if (what == "scene") {
                    ok = p.Poll([&] { return p.engine().scenes().activeSceneName() == want; },
                                p.expectTimeout);
                    if (!ok)
                        error = fmt::format("the scene is '{}', not '{}'",
                                            p.engine().scenes().activeSceneName(), want);
                } else if (what == "text") {
                    ok = p.Poll(
                        [&] {
                            // Case counts, and the wanted words must lie within a single visible
                            // text; words spread over two texts do not match.
                            for (auto& t : ScreenText::VisibleTexts(p.engine()))
                                if (t.find(want) != std::string::npos) return true;
                            return false;
                        },
                        p.expectTimeout);
                    if (!ok) error = fmt::format("no visible text contains '{}'", want);
                } else if (what == "log") {
                    // Held fixed while polling, so lines logged between the previous expect and
                    // this one count as well as those that arrive during the wait.
                    std::uint64_t mark = p.logMark_;
                    ok = p.Poll([&] { return Log::Contains(want, mark); }, p.expectTimeout);
                    if (!ok) error = fmt::format("no log line since the previous expect contains '{}'", want);
                } else if (what == "pref") {
                    std::string space = TakeWord(r);
                    std::string key = TakeWord(r);
                    want = Unquote(r);
                    if ((space != "app" && space != "basic") || key.empty())
                        return "usage: expect pref app|basic <key> <value>   (value (absent) for a missing "
                               "key)";
                    PrefSpace ps = space == "app" ? PrefSpace::App : PrefSpace::Basic;
                    std::string got;
                    ok = p.Poll(
                        [&] {
                            auto v = p.engine().prefs().Get(ps, key);
                            // Kept outside the condition so that the error can show the last value
                            // seen. A missing key reads "(absent)", so expecting that text checks
                            // that the key is not there.
                            got = v ? v->ToText() : "(absent)";
                            return got == want;
                        },
                        p.expectTimeout);
                    if (!ok) error = fmt::format("{} key '{}' is {}, not {}", space, key, got, want);
                } else if (what == "field") {
                    std::string type = TakeWord(r);
                    std::string field = TakeWord(r);
                    want = Unquote(r);
                    if (type.empty() || field.empty()) return "usage: expect field <Type> <field> <value>";
                    // Type and field are looked up before the wait, so a misspelt name fails at
                    // once rather than after the timeout.
                    const TypeInfo* info = Registry::Instance().Find(type);
                    if (!info) return fmt::format("no component type {}", type);
                    const FieldInfo* f = info->FindField(field);
                    if (!f) return fmt::format("{} has no field {}", type, field);
                    std::string got = "(no active component)";
                    ok = p.Poll(
                        [&] {
                            // Searched again on each try, since the component may appear, be
                            // disabled or be replaced by another while frames run.
                            Component* target = FirstActiveComponent(p.engine(), type);
                            if (!target) return false;
                            Json value = f->write(info->cast(target));
                            // Texts as they are, numbers in their shortest form (1.5, 20), the rest as JSON.
                            got = value.is_string()         ? value.get<std::string>()
                                  : value.is_number_float() ? fmt::format("{}", value.get<double>())
                                                            : value.dump();
                            return got == want;
                        },
                        p.expectTimeout);
                    if (!ok) error = fmt::format("{}.{} is {}, not {}", type, field, got, want);
                } else if (auto added = Expectations().find(what); added != Expectations().end()) {
                    // An added kind gets the rest without its own name and runs once; any waiting
                    // is up to its handler, whose returned text becomes the result.
                    error = added->second.run(p, r);
                } else {
                    return "usage: " + ExpectUsage();
                }
                // Moves the mark after a passed or failed check of whatever kind, so a line logged
                // before now cannot satisfy a later expect log. Two lines from the same frame
                // therefore cannot be checked by two expects in turn. The early returns for wrong
                // usage or unknown names leave the mark alone.
                p.logMark_ = Log::NextSequence();
                return error;
            });
        Player::AddCommand("quit", "quit", [](Player& p, const std::string&) -> std::string {
            p.quit_ = true;
            return "";
        });
        Player::AddCommand("help", "help", [](Player&, const std::string&) -> std::string {
            std::string out = "commands:\n";
            // The usage of expect is built afresh because its stored text names only the built-in
            // kinds, while others can be added at any time.
            for (auto& [name, c] : Player::Commands())
                out += "  " + (name == "expect" ? ExpectUsage() : c.usage) + "\n";
            fmt::print("{}", out);
            return "";
        });
    }
};

Player::Player(Session& session) : session_(session) {
    // The table is shared, so the built-in commands are added once, with the first Player. They
    // replace commands of the same name added before that; a command added afterwards replaces a
    // built-in one.
    static bool added = [] {
        BuiltinCommands::Add();
        return true;
    }();
    (void)added;
    // The first `expect log` sees everything since the app started.
    logMark_ = 0;
}

std::string Player::Run(const std::string& line) {
    std::string rest = Trim(line);
    // Blank lines and # comments succeed without running a frame. The line is trimmed first, so an
    // indented # works too.
    if (rest.empty() || rest.front() == '#') return "";
    std::string name = TakeWord(rest);
    auto it = Table().find(name);
    if (it == Table().end()) return fmt::format("unknown command '{}' (try help)", name);
    return it->second.run(*this, rest);
}

}  // namespace quorrel
