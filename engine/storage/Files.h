#pragma once
// Every file the app writes goes through WriteFileAtomic: a reader (or the next run, after a crash or a
// full disk) sees either the old contents or the new ones, never a half-written file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes "<name>.tmp-<pid>-<n>" beside `file`, syncs it and renames it over `file`. On failure the old
// file is untouched, the temporary file is removed, an error naming the file is logged and false returned.
bool WriteFileAtomic(const std::filesystem::path& file, std::span<const std::byte> data);
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view data);

// nullopt when the file cannot be read. A file that does not exist is not logged (callers probe for
// optional files); every other failure is.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
std::optional<std::vector<std::byte>> ReadBytes(const std::filesystem::path& file);

// A path relative to a root folder that cannot leave it: not empty, not absolute, no ".." component.
bool IsContainedRelativePath(std::string_view path);

// The built-in (streaming) assets: files shipped with the app under Paths::StreamingAssetsPath().
class StreamingAssets {
  public:
    // Names (not paths) of the regular files directly in `folder` (relative to the streaming assets,
    // "" for the top) whose extension is `extension` (".xml" or "xml"; "" for all), sorted by name.
    static std::vector<std::string> ListFiles(std::string_view folder, std::string_view extension = "");
    // The full path of a built-in file; nullopt (logged) for a path that leaves the folder.
    static std::optional<std::filesystem::path> PathOf(std::string_view relative);
    static std::optional<std::string> Read(std::string_view relative);
};

}  // namespace engine
