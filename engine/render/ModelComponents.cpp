/*
 * Registers just the model and mesh renderer components, a subset of what RegisterRenderComponents
 * adds.
 */
#include "engine/render/ModelComponents.h"

#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"

namespace engine {

void RegisterModelComponents() {
    auto& r = Registry::Instance();
    r.Add<Model>("Model");
    r.Add<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
