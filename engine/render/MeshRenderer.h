#pragma once
// Draws one mesh of a model with its materials. The Model component makes one per node that has a
// mesh; scenes and templates may also name a built-in shape. The renderer reads these each frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/render/ModelData.h"

namespace engine {

class MeshRenderer : public Component {
public:
    static void Describe(Schema<MeshRenderer>& s);

    std::shared_ptr<const ModelData> model;  // shared by every renderer of one loaded model
    int mesh = -1;                            // index into model->meshes
    Color color;                              // multiplies the material's base colour (`_Color`)
};

}  // namespace engine
