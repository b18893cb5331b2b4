#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
}

}  // namespace engine
