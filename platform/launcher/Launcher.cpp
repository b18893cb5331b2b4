/*
 * Checks a web address or package name, then passes it to a hook or starts an outside program with
 * it. OpenApp looks for an installed desktop file first and falls back to OpenUrl with a store
 * address, so both routes can end in Spawn. Spawn records each started process in children_, and
 * ReapChildren, run at the start of both Open calls, removes the ones that have ended.
 */
#include "platform/launcher/Launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"

extern char** environ;

namespace platform {
namespace fs = std::filesystem;
using engine::Log;

namespace {

// `prefix` must be given in lower case, because only the characters of `text` are lowered. The
// length check comes first since std::equal reads prefix.size() characters from `text`.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Returns the folders in search order, the user's own before the shared ones, so the user's
// desktop file is found first. A relative XDG_DATA_HOME counts as unset and HOME is tried instead.
std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> folders;
    auto absolute = [](const char* value) { return value && value[0] == '/'; };
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); absolute(dataHome))
        folders.emplace_back(fs::path(dataHome) / "applications");
    else if (const char* home = std::getenv("HOME"); absolute(home))
        folders.emplace_back(fs::path(home) / ".local/share/applications");

    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    // Takes one entry per round and skips empty or relative ones: "/a::b:/c" gives /a/applications
    // and /c/applications.
    while (!list.empty()) {
        auto colon = list.find(':');
        std::string_view dir = list.substr(0, colon);
        if (dir.starts_with("/")) folders.emplace_back(fs::path(dir) / "applications");
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    return folders;
}

}  // namespace

Launcher& Launcher::Instance() {
    static Launcher launcher;
    return launcher;
}

bool Launcher::IsWebUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Without the cast, bytes of UTF-8 text could be negative where char is signed, and would
        // pass for control characters.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool Launcher::IsPackageName(std::string_view name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    std::size_t parts = 1;
    // True just after a dot, until a name character follows. It catches "com..app" at the second
    // dot and "com." at the end, while "com" fails for having one part.
    bool partEmpty = false;
    for (char c : name.substr(1)) {
        if (c == '.') {
            if (partEmpty) return false;
            ++parts;
            partEmpty = true;
        } else if (IsNameChar(c)) {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return parts >= 2 && !partEmpty;
}

std::optional<fs::path> Launcher::FindDesktopFile(std::string_view packageName) {
    const std::string file = std::string(packageName) + ".desktop";
    for (const auto& folder : ApplicationFolders()) {
        // With an error code, a folder that is missing or cannot be read counts as no match
        // instead of throwing.
        std::error_code ec;
        fs::path candidate = folder / file;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool Launcher::OpenUrl(const std::string& url) {
    ReapChildren();
    if (!IsWebUrl(url)) {
        Log::Errorf("Launcher: refused to open \"{}\": only http:// and https:// addresses are opened", url);
        return false;
    }
    if (on_open) {
        on_open(url);
        return true;
    }
    return Spawn(engine::Settings::Instance().GetString("launcher.opener"), url);
}

bool Launcher::OpenApp(const std::string& packageName) {
    ReapChildren();
    if (!IsPackageName(packageName)) {
        Log::Errorf("Launcher: refused to open app \"{}\": not a package name like com.example.app",
                    packageName);
        return false;
    }
    if (FindDesktopFile(packageName)) {
        if (on_launch_app) {
            on_launch_app(packageName);
            return true;
        }
        // True here means only that the runner started. If it fails afterwards, ReapChildren logs
        // that and no store page opens.
        if (Spawn(engine::Settings::Instance().GetString("launcher.appRunner"), packageName)) return true;
        Log::Warningf("Launcher: could not start {}; opening its store page instead", packageName);
    }
    // The name has passed IsPackageName, so it holds only letters, digits, underscores and dots
    // and needs no escaping in the address.
    return OpenUrl(engine::Settings::Instance().GetString("appStore.detailsUrl") + packageName + "&hl=en");
}

bool Launcher::Spawn(const std::string& program, const std::string& argument) {
    if (program.empty()) {
        Log::Errorf("Launcher: no program set to open \"{}\"", argument);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The terminal front end owns standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // argv needs writable, null-terminated strings, which the const parameters cannot provide,
    // hence the copies.
    std::string arg0 = program, arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0) {
        Log::Errorf("Launcher: could not start \"{}\": {}", program, std::system_category().message(error));
        return false;
    }
    children_.push_back({pid, program});
    return true;
}

void Launcher::ReapChildren() {
    std::erase_if(children_, [](const Child& child) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the program still runs, which keeps the entry.
        // ECHILD means there is no such child left to collect, so the entry goes; after other
        // errors it stays for the next call.
        pid_t result = ::waitpid(child.pid, &status, WNOHANG);
        if (result < 0) return errno == ECHILD;
        if (result != child.pid) return false;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            Log::Warningf("Launcher: \"{}\" ended with status {}", child.program, WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            Log::Warningf("Launcher: \"{}\" was ended by signal {}", child.program, WTERMSIG(status));
        return true;
    });
}

}  // namespace platform
