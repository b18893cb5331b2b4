#pragma once
// Opens web addresses in the user's browser and starts other installed apps. Programs (the settings
// launcher.opener and launcher.appRunner) are started with posix_spawnp and an argument vector, never
// through a shell, so nothing inside an address is ever interpreted. Started programs are not waited
// for; finished ones are collected on later calls. Main thread only.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Launcher {
  public:
    static Launcher& Instance();

    // http and https addresses only; false (logged) for anything else or when the opener cannot start.
    bool OpenUrl(const std::string& url);
    // A package name ("com.example.app") whose "<name>.desktop" is installed is started with the app
    // runner; otherwise, or when the runner cannot start, its app-store details page is opened.
    bool OpenApp(const std::string& packageName);

    // When set, receives the address instead of the opener being started (terminal front end, tests).
    std::function<void(const std::string&)> on_open;
    // When set, receives the package name of an installed app instead of the app runner being started.
    std::function<void(const std::string&)> on_launch_app;

    // Collects started programs that have ended, without waiting.
    void ReapChildren();
    std::size_t runningChildren() const { return children_.size(); }

    static bool IsWebUrl(std::string_view url);
    // [A-Za-z][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)+
    static bool IsPackageName(std::string_view name);
    // Looks in $XDG_DATA_HOME (~/.local/share) and then $XDG_DATA_DIRS (/usr/local/share:/usr/share).
    static std::optional<std::filesystem::path> FindDesktopFile(std::string_view packageName);

  private:
    bool Spawn(const std::string& program, const std::string& argument);

    struct Child {
        pid_t pid;
        std::string program;
    };
    std::vector<Child> children_;
};

}  // namespace platform
