#pragma once
// The command language of `quorrel play` (documented in docs/play.md). One command per line; a
// command either succeeds or returns the reason it failed. Later parts of the app add their own
// commands with AddCommand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/quorrel/ScreenText.h"
#include "tools/quorrel/Session.h"

namespace quorrel {

class Player {
public:
    explicit Player(Session& session);

    // Runs one line; returns "" on success, else why it failed. Blank lines and comments succeed.
    std::string Run(const std::string& line);
    bool quitRequested() const { return quit_ || session_.engine().quitRequested(); }

    // Game-time frames of 1/60 s.
    void RunFrames(int n);
    // Runs frames until `done` holds, checking first; false after `seconds` of game time.
    bool Poll(const std::function<bool()>& done, double seconds);

    ScreenText& screen() { return screen_; }
    std::string RenderScreen();  // renders and refreshes the handles
    Session& session() { return session_; }
    engine::Engine& engine() { return session_.engine(); }

    // Finds an active control by handle, object path, object name or visible text.
    // `kind` names the control in messages ("button").
    template <typename T>
    T* FindControl(const std::string& query, const char* kind, std::string& error);

    double expectTimeout = 5.0;  // seconds of game time an expectation may take to come true

    using Handler = std::function<std::string(Player&, const std::string& rest)>;
    struct Command {
        std::string usage;
        Handler run;
    };
    static void AddCommand(const std::string& name, std::string usage, Handler run);
    static const std::map<std::string, Command>& Commands();
    // Another form of `expect`: `expect <kind> ...` runs `run` with what follows the kind. The built-in
    // kinds (scene, text, log, pref) stay as they are.
    static void AddExpectation(const std::string& kind, std::string usage, Handler run);

private:
    engine::Component* FindControlByQuery(const std::string& query, const std::function<engine::Component*(engine::SceneObject&)>& get,
                                          const char* kind, std::string& error);
    void Step();  // one frame, paced against real time

    static constexpr double kRealTimeShare = 0.25;
    Session& session_;
    ScreenText screen_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    double gameSeconds_ = 0;
    bool quit_ = false;
    std::uint64_t logMark_ = 0;
    friend struct BuiltinCommands;
};

template <typename T>
T* Player::FindControl(const std::string& query, const char* kind, std::string& error) {
    engine::Component* c = FindControlByQuery(
        query, [](engine::SceneObject& o) -> engine::Component* { return o.GetComponent<T>(); }, kind, error);
    return dynamic_cast<T*>(c);
}

// Splits off the first word (a double-quoted word may hold spaces); `rest` gets what follows.
std::string TakeWord(std::string& rest);
std::string Trim(std::string s);

}  // namespace quorrel
