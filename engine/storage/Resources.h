#pragma once
// Resources by path: "Sprites/flag_en" names a file under Paths::ResourcesPath() whose extension the
// caller's type decides. Loading the contents is the business of the module that owns the type.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
  public:
    // The first existing file of path + extension, trying `extensions` in order ({} tries the path as
    // given). nullopt when none exists; also for absolute paths and ".." components, which are logged.
    static std::optional<std::filesystem::path> Find(std::string_view path,
                                                     const std::vector<std::string_view>& extensions);
};

}  // namespace engine
