/*
 * Turns a resource path into an existing file by trying each allowed extension in turn; it reads
 * no contents, and a valid path with no match gives nullopt without a log entry.
 */
#include "engine/storage/Resources.h"

#include <string>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace fs = std::filesystem;

std::optional<fs::path> Resources::Find(std::string_view path,
                                        const std::vector<std::string_view>& extensions) {
    if (!IsContainedRelativePath(path)) {
        Log::Errorf("Resources: refusing path \"{}\": it must be relative and stay inside the resources",
                    path);
        return std::nullopt;
    }
    // The containment check must come first: joining with an absolute path would discard the
    // resources folder.
    const fs::path base = fs::path(Paths::ResourcesPath()) / path;
    auto existing = [](const fs::path& candidate) {
        std::error_code ec;
        return fs::is_regular_file(candidate, ec);
    };
    if (extensions.empty()) return existing(base) ? std::optional(base) : std::nullopt;
    for (std::string_view extension : extensions) {
        fs::path candidate = base;
        // Appended as is, so the extension must carry its own dot: "icon.v2" with ".png" gives
        // "icon.v2.png".
        candidate += std::string(extension);
        if (existing(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace engine
