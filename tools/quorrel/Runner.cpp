/*
 * Feeds command lines to a Player and prints the screen that results, either from a stream or from
 * a keyboard. The script loop stops at the first failing command and lets game time pass only
 * inside the commands, after one opening frame. The terminal loop alternates between drawing,
 * waiting for keys and running a frame in real time. Both loops add a log sink at the start and
 * remove it before they return, and both print a screen only when its text differs from the last
 * one.
 */
#include "tools/quorrel/Runner.h"

#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <thread>

#include "engine/log/Log.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/ScreenPictures.h"

namespace quorrel {
namespace {

using namespace engine;

std::string Indent(const std::string& block, const std::string& prefix) {
    std::string out;
    std::size_t start = 0;
    // Each line gets the prefix and a newline, so "a\nb" and "a\nb\n" give the same result. Empty
    // lines inside the block keep their prefix; an empty block stays empty.
    while (start < block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        out += prefix + block.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

std::string Framed(Player& p) {
    std::string scene = p.engine().scenes().activeSceneName();
    // Rendering also renews the handles, so the handles printed here are those that the next
    // command can use.
    std::string body = p.RenderScreen();
    return fmt::format("┌─ {} \n{}└─\n", scene, Indent(body.empty() ? "(nothing on screen)\n" : body, "│ "));
}

}  // namespace

int RunScript(Session& session, std::istream& in, const std::string& scriptName, ScriptStyle style) {
    Player player(session);
    bool tty = ::isatty(STDOUT_FILENO);
    int sink = -1;
    if (style == ScriptStyle::Play) {
        sink = Log::AddSink([tty](const LogEntry& e) {
            std::string text = RenderColourTags(e.message, tty);
            const char* level = e.level == LogLevel::Error ? "error: " : e.level == LogLevel::Warning ? "warning: " : "";
            std::fprintf(stdout, "  · %s%s\n", level, text.c_str());
        });
    } else {
        sink = Log::AddSink([tty](const LogEntry& e) {
            if (e.level == LogLevel::Error) std::fprintf(stdout, "  ! %s\n", RenderColourTags(e.message, tty).c_str());
        });
    }
    // The start scene's Start calls run in the first frame; show the screen after it.
    player.RunFrames(1);
    std::string lastScreen;
    auto showScreen = [&] {
        std::string screen = Framed(player);
        // The whole framed text is compared, scene name included. A command that changes nothing
        // visible prints no screen and makes no picture.
        if (screen != lastScreen) {
            std::fputs(style == ScriptStyle::Demo ? Indent(screen, "    ").c_str() : screen.c_str(), stdout);
            lastScreen = screen;
            ScreenPictures::Instance().ScreenPrinted(session.engine());
        }
    };

    std::string line;
    int number = 0;
    int status = 0;
    bool inStep = false;  // the previous line was a comment: a comment on the next line goes on its step
    while (std::getline(in, line)) {
        ++number;
        std::string command = Trim(line);
        if (command.empty()) {
            // A blank line closes the step, so the next comment starts a new bullet.
            inStep = false;
            continue;
        }
        if (command.front() == '#') {
            // Of two comments in a row, the first gets a bullet and the second is indented under
            // it. A bare # prints nothing but still opens a step.
            if (style == ScriptStyle::Demo && command.size() > 1)
                fmt::print("{}{}\n", inStep ? "  " : "\n• ", Trim(command.substr(1)));
            inStep = true;
            continue;
        }
        inStep = false;
        if (style == ScriptStyle::Play) fmt::print("> {}\n", command);
        std::string error = player.Run(command);
        // The error goes to stderr, so stdout is flushed first to keep the command's own output
        // ahead of it.
        std::fflush(stdout);
        if (!error.empty()) {
            fmt::print(stderr, "{}:{}: {}: {}\n", scriptName, number, command, error);
            status = 1;
            break;
        }
        // A quit ends the script with status 0, and the screen after it is not printed.
        if (player.quitRequested()) break;
        showScreen();
    }
    std::fflush(stdout);
    Log::RemoveSink(sink);
    return status;
}

int RunTerminal(Session& session) {
    Player player(session);
    std::deque<std::string> recentLog;
    // The sink holds a reference to recentLog, so it must be removed before this function returns.
    // Only the six newest messages are kept.
    int sink = Log::AddSink([&](const LogEntry& e) {
        recentLog.push_back(RenderColourTags(e.message, true));
        if (recentLog.size() > 6) recentLog.pop_front();
    });
    std::string lastDrawn;
    auto draw = [&](const std::string& status) {
        std::string screen = Framed(player);
        std::string log;
        for (auto& l : recentLog) log += "  · " + l + "\n";
        std::string all = screen + (log.empty() ? "" : "log:\n" + log) + status;
        if (all == lastDrawn) return;
        lastDrawn = all;
        // These escape codes clear the terminal and move the cursor to the top left corner.
        std::fputs("\x1b[2J\x1b[H", stdout);
        std::fputs(all.c_str(), stdout);
        std::fputs("\n> ", stdout);
        std::fflush(stdout);
    };
    fmt::print("Quorrel — type 'help' for the commands, 'quit' to leave.\n");
    std::string status;
    std::string pending;
    auto frameStart = std::chrono::steady_clock::now();
    const auto frame = std::chrono::microseconds(16667);
    while (!player.quitRequested()) {
        draw(status);
        // Wait for input until the next frame is due, then run that frame in real time.
        auto now = std::chrono::steady_clock::now();
        auto due = frameStart + frame;
        // The wait is cut to whole milliseconds: with 0.7 ms left it is 0, and the loop turns
        // without sleeping until the frame is due.
        int timeoutMs = due > now ? int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) : 0;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // A hang-up can come without POLLIN. It must reach read as well, whose result of 0 then
        // ends the loop.
        if (::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
            char buf[512];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;  // end of input
            pending.append(buf, std::size_t(n));
            std::size_t nl;
            // One read may bring several lines or part of one. Complete lines run in order, and
            // the remainder stays in pending for the next read.
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string command = Trim(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                std::string error = player.Run(command);
                status = error.empty() ? (command.empty() ? "" : "ok: " + command) : "failed: " + command + ": " + error;
                // The typed line has been echoed below the prompt, so the next draw must repaint
                // even if the text is unchanged.
                lastDrawn.clear();
            }
        }
        now = std::chrono::steady_clock::now();
        if (now >= frameStart + frame) {
            float dt = std::chrono::duration<float>(now - frameStart).count();
            frameStart = now;
            // The step is capped at 0.1 s: after a command that kept the loop busy for 2 s, the
            // engine still advances by 0.1 s only.
            session.engine().Frame(std::min(dt, 0.1f));
        }
    }
    Log::RemoveSink(sink);
    fmt::print("\n");
    return 0;
}

}  // namespace quorrel
