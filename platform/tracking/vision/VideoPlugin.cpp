/*
 * Finds and loads the video module at run time and hands back its function table. An ordered list
 * of file paths is built, then each is opened, asked for its entry point and checked for its
 * version until one passes. Tables already obtained are kept per path in a map shared by later
 * calls, while failed paths add a reason to one message for the caller.
 */
#include "platform/tracking/vision/VideoPlugin.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace platform::vision {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> DefaultCandidates() {
    if (const char* file = std::getenv("QUORREL_VIDEO_PLUGIN"); file && *file) return {file};
    std::vector<std::string> candidates;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) candidates.push_back((self.parent_path() / kVideoPluginFile).string());
#ifdef QUORREL_PLUGIN_DIR
    std::string built = (fs::path(QUORREL_PLUGIN_DIR) / kVideoPluginFile).string();
    // Skips the build folder when the program runs from it, so a failure doesn't name the same
    // file twice.
    if (candidates.empty() || candidates.front() != built) candidates.push_back(built);
#endif
    return candidates;
}

}  // namespace

const VideoPluginApi* LoadVideoPluginFrom(const std::vector<std::string>& candidates, std::string& error) {
    // A module stays loaded for the life of the process: the decoders it brings cannot be unloaded safely.
    static std::map<std::string, const VideoPluginApi*> loaded;
    std::string tried;
    for (const auto& file : candidates) {
        // Checked in list order: an earlier path that failed before is tried again before a later,
        // loaded one is reached.
        if (auto it = loaded.find(file); it != loaded.end()) return it->second;
        std::string why;
        if (::access(file.c_str(), R_OK) != 0) {
            why = "no such file";
        } else if (void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using Entry = const VideoPluginApi* (*)();
            // RTLD_NOW has already resolved the module's function symbols, so a missing one fails
            // in dlopen and not in the middle of a later call.
            auto entry = reinterpret_cast<Entry>(::dlsym(module, kVideoPluginEntry));
            const VideoPluginApi* api = entry ? entry() : nullptr;
            if (api && api->version == kVideoPluginVersion) return loaded[file] = api;
            // An entry point that returns null is reported as version 0.
            why = !entry ? "not a Quorrel video module"
                         : fmt::format("interface version {} instead of {}", api ? api->version : 0,
                                       kVideoPluginVersion);
            ::dlclose(module);
        } else {
            const char* text = ::dlerror();
            why = text ? text : "it does not load";
        }
        tried += fmt::format("{}{} ({})", tried.empty() ? "" : "; ", file, why);
    }
    error =
        fmt::format("video files and camera devices need the video module {}, which could not be loaded: {}",
                    kVideoPluginFile, tried.empty() ? "no place to look for it" : tried);
    return nullptr;
}

const VideoPluginApi* LoadVideoPlugin(std::string& error) {
    return LoadVideoPluginFrom(DefaultCandidates(), error);
}

}  // namespace platform::vision
