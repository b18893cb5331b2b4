/*
 * Works out the app's data, cache and asset folders from three layers: an override set at run
 * time, then environment variables, then a built-in default. Overrides live in one process-wide
 * struct that the setters write and the getters read; results are computed afresh on each call, so
 * a changed variable or override shows at the next one. The getters create nothing on disk, so a
 * folder that may be missing has to go through EnsureFolder before it is written to.
 */
#include "engine/storage/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/log/Log.h"

#ifndef QUORREL_ASSETS_DIR
#define QUORREL_ASSETS_DIR "assets"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppFolder = "quorrel";

struct Overrides {
    std::string persistent;
    std::string cache;
    std::string assets;
};

// Built on first use, so it also works when called from another file's static initialisers.
Overrides& State() {
    static Overrides overrides;
    return overrides;
}

// Keeps a lone "/" as the root and leaves "" empty, which the setters need to clear an override;
// "/data//" becomes "/data".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Home() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // getpwuid returns a shared buffer that a later call may overwrite; the conversion to
    // std::string copies it here.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    std::string fallback = (ec ? fs::path("/tmp") : temp).string();
    Log::Warningf("No home folder is known; keeping app data under {}", fallback);
    return fallback;
}

// Relative XDG values are to be ignored, as if unset.
std::string XdgFolder(const char* variable, const char* underHome) {
    std::string base = Env(variable);
    // With HOME=/home/u/ and XDG_DATA_HOME unset, data goes to /home/u/.local/share/quorrel.
    if (base.empty() || base.front() != '/') base = WithoutTrailingSlash(Home()) + "/" + underHome;
    return WithoutTrailingSlash(WithoutTrailingSlash(base) + "/" + kAppFolder);
}

}  // namespace

std::string Paths::PersistentDataPath() {
    auto& s = State();
    return s.persistent.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : s.persistent;
}

void Paths::SetPersistentDataPath(std::string path) {
    State().persistent = WithoutTrailingSlash(std::move(path));
}

std::string Paths::TemporaryCachePath() {
    auto& s = State();
    return s.cache.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") : s.cache;
}

void Paths::SetTemporaryCachePath(std::string path) {
    State().cache = WithoutTrailingSlash(std::move(path));
}

std::string Paths::AssetsPath() {
    auto& s = State();
    if (!s.assets.empty()) return s.assets;
    std::string fromEnv = Env("QUORREL_ASSETS");
    // Unlike the XDG variables, a relative value is accepted here.
    return WithoutTrailingSlash(fromEnv.empty() ? std::string(QUORREL_ASSETS_DIR) : fromEnv);
}

void Paths::SetAssetsPath(std::string path) {
    State().assets = WithoutTrailingSlash(std::move(path));
}

std::string Paths::StreamingAssetsPath() {
    return AssetsPath() + "/streaming";
}
std::string Paths::ResourcesPath() {
    return AssetsPath() + "/resources";
}
std::string Paths::ScenesPath() {
    return AssetsPath() + "/scenes";
}

bool Paths::EnsureFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (fs::exists(folder, ec)) {
        Log::Errorf("Could not create folder {}: a file of that name is in the way", folder.string());
        return false;
    }
    // Overwrites whatever the two probes left in ec, so the outcome of the creation alone decides.
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Errorf("Could not create folder {}: {}", folder.string(), ec.message());
        return false;
    }
    return true;
}

void Paths::ResetOverrides() {
    State() = {};
}

}  // namespace engine
