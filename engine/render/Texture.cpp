/*
 * Both constructors draw ids from one atomic counter, so textures made on different threads get
 * different ids.
 */
#include "engine/render/Texture.h"

namespace engine {

std::uint64_t Texture::NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

Texture::Texture() : id_(NextId()) {}

Texture::Texture(int w, int h)
    : width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4, 0), id_(NextId()) {}

}  // namespace engine
