#pragma once
// Picture headers state their size before any pixel arrives; a decoder asks here before it allocates
// for it, so a few bytes from anywhere cannot ask for gigabytes.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

inline constexpr std::uint64_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// Empty when a PNG of `width` x `height` may be decoded from a file of `inputBytes`; else why not.
// Each row is filtered and deflated, and deflate expands at most 1032 times, so even a one-bit image
// needs about height * (1 + width / 8) / 1032 bytes of file.
inline std::string PngSizeProblem(std::uint64_t width, std::uint64_t height, std::size_t inputBytes) {
    if (width == 0 || height == 0) return "it declares no pixels";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return fmt::format("it declares {} x {} pixels, more than a picture may have", width, height);
    const std::uint64_t leastRawBytes = height * (1 + (width + 7) / 8);
    if (leastRawBytes / 1032 > inputBytes)
        return fmt::format("it declares {} x {} pixels, more than its {} bytes can hold", width, height,
                           inputBytes);
    return "";
}

}  // namespace engine
