#pragma once
// The engine log. Messages are kept exactly as the app writes them, colour tags included
// ("<color=yellow>…</color>"), so tests can compare texts; sinks decide how to show them.
#include <fmt/format.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::uint64_t sequence = 0;  // increases by one per message, never reused
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Infof(fmt::format_string<Args...> f, Args&&... args) {
        Info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Warning(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Error(fmt::format(f, std::forward<Args>(args)...));
    }

    // The most recent messages (up to a fixed number), oldest first.
    static const std::deque<LogEntry>& Recent();
    static std::uint64_t NextSequence();
    // Messages with a sequence number of at least `from`.
    static std::vector<LogEntry> Since(std::uint64_t from);
    static bool Contains(std::string_view text, std::uint64_t from = 0);
    static void ClearRecent();

    // Returns an id for RemoveSink. Sinks are called in the order they were added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // A sink that writes to stderr: ANSI colours when stderr is a terminal, tags stripped otherwise.
    static int AddTerminalSink(bool colours);
};

// "<color=yellow>x</color>" → ANSI colour codes (or nothing when `colours` is false).
std::string RenderColourTags(std::string_view message, bool colours);
std::string StripColourTags(std::string_view message);

}  // namespace engine
