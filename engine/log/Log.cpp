/*
 * Keeps recent messages in memory and passes each new one to the registered sinks. Log::Write is
 * the single entry: it numbers the message, stores it, then calls the sinks before returning. The
 * query functions search only what is still stored, so an old or cleared message is no longer
 * found. The terminal sink is an ordinary sink that runs the text through RenderColourTags,
 * leaving the stored message untouched.
 */
#include "engine/log/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kKeep = 4096;

struct LogState {
    std::deque<LogEntry> recent;
    std::uint64_t next = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

std::string_view AnsiFor(std::string_view colour) {
    static const std::map<std::string_view, std::string_view> codes = {
        {"red", "\x1b[31m"},    {"green", "\x1b[32m"}, {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},
        {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"}, {"white", "\x1b[37m"},  {"grey", "\x1b[90m"},
        {"orange", "\x1b[33m"}, {"lime", "\x1b[92m"},  {"aqua", "\x1b[96m"},
    };
    auto it = codes.find(colour);
    // An unknown colour name selects the terminal's default foreground.
    return it == codes.end() ? std::string_view("\x1b[39m") : it->second;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    // Sinks receive this local entry, not the stored copy, so it stays valid even if a sink calls
    // ClearRecent.
    LogEntry entry{level, std::string(message), s.next++};
    s.recent.push_back(entry);
    if (s.recent.size() > kKeep) s.recent.pop_front();
    // Copy: a sink may add or remove sinks while it runs.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(entry);
}

const std::deque<LogEntry>& Log::Recent() { return State().recent; }
std::uint64_t Log::NextSequence() { return State().next; }

// Take NextSequence() before an action and pass it here to get just the messages that followed.
// Clearing does not restart the numbers, so such a mark stays usable.
std::vector<LogEntry> Log::Since(std::uint64_t from) {
    std::vector<LogEntry> out;
    for (auto& e : State().recent)
        if (e.sequence >= from) out.push_back(e);
    return out;
}

bool Log::Contains(std::string_view text, std::uint64_t from) {
    for (auto& e : State().recent)
        if (e.sequence >= from && e.message.find(text) != std::string::npos) return true;
    return false;
}

void Log::ClearRecent() { State().recent.clear(); }

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& p) { return p.first == id; }),
                sinks.end());
}

int Log::AddTerminalSink(bool colours) {
    return AddSink([colours](const LogEntry& e) {
        std::string text = RenderColourTags(e.message, colours);
        const char* prefix = e.level == LogLevel::Error ? "error: " : e.level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    });
}

// One pass over the text, with depth counting the open tags. "<color=red>hi</color>" becomes the
// red code, "hi" and a reset, or plain "hi" without colours.
std::string RenderColourTags(std::string_view m, bool colours) {
    std::string out;
    out.reserve(m.size());
    std::size_t i = 0;
    int depth = 0;
    while (i < m.size()) {
        if (m.compare(i, 7, "<color=") == 0) {
            // An opening tag that lacks its '>' falls through and is copied as ordinary text.
            auto close = m.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view colour = m.substr(i + 7, close - i - 7);
                if (!colour.empty() && colour.front() == '"') colour.remove_prefix(1);
                if (!colour.empty() && colour.back() == '"') colour.remove_suffix(1);
                if (colours) out += AnsiFor(colour);
                ++depth;
                i = close + 1;
                continue;
            }
        }
        // A closing tag is dropped from the output even when nothing is open; then it adds no
        // reset.
        if (m.compare(i, 8, "</color>") == 0) {
            if (colours && depth > 0) out += "\x1b[0m";
            if (depth > 0) --depth;
            i += 8;
            continue;
        }
        out += m[i++];
    }
    // A tag left open would otherwise colour whatever the terminal prints next.
    if (colours && depth > 0) out += "\x1b[0m";
    return out;
}

std::string StripColourTags(std::string_view message) { return RenderColourTags(message, false); }

}  // namespace engine
