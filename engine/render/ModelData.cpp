/*
 * Counts a model's triangles over all its primitives, three indices to each.
 */
#include "engine/render/ModelData.h"

namespace engine {

std::size_t ModelData::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& m : meshes)
        for (const auto& p : m.primitives) n += p.indices.size() / 3;
    return n;
}

}  // namespace engine
