#pragma once
// Pictures fetched by address become sprites here. A PNG is decoded in full with libpng, so a truncated
// or damaged download is refused rather than shown half; a JPEG is recognised by its signature and kept
// without a known size.
#include <cstddef>
#include <span>
#include <string>

#include "quiz/trivia/Types.h"

namespace Zelvora {

// Null with `error` set when the bytes are not a readable picture. The sprite's path is `name`.
Picture DecodePicture(std::span<const std::byte> bytes, std::string name, std::string& error);

}  // namespace Zelvora
