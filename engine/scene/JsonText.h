#pragma once
// Reading JSON that comes from outside (files, downloads): one parse that turns every failure of the
// JSON library into one positioned error, and one bound on nesting. Deep nesting is refused before any
// parser or tree walk sees it, so no reader recurses as deep as a hostile file asks.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Arrays and objects inside each other; a scene object nests two levels per generation.
inline constexpr int kMaxJsonDepth = 512;

struct JsonTextError {
    std::size_t byte = 0;  // as nlohmann::json counts it: one past the offending character
    std::string reason;    // what is wrong, without the library's "[json.exception...]" prefix
};

// The offset of the first '[' or '{' that opens a level deeper than `limit`, skipping strings and
// comments; nullopt when the text stays within it.
std::optional<std::size_t> FindTooDeepNesting(std::string_view text, int limit = kMaxJsonDepth);
JsonTextError TooDeepError(std::size_t offset, int limit = kMaxJsonDepth);

// nullopt with `error` set when the text is not JSON, nests too deep or holds a number out of range.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonTextError& error,
                                            bool allowComments = false);

}  // namespace engine
