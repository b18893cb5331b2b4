#pragma once
// The shapes every scene can draw without a model file, as one-mesh models (mesh 0, one primitive, no
// material: plain white and lit). All are centred on the origin and one unit across: the cube's sides,
// the sphere's diameter, the quad's width and height. The quad lies in the x-y plane facing -z, towards a
// camera that looks along +z at it. Made once and shared.
#include <memory>
#include <string_view>

#include "engine/render/ModelData.h"

namespace engine {

enum class BuiltinShape { Cube, Quad, Sphere };

std::shared_ptr<const ModelData> BuiltinMesh(BuiltinShape shape);
// "Cube", "Quad", "Sphere"; none for another name.
std::shared_ptr<const ModelData> BuiltinMesh(std::string_view name);

}  // namespace engine
