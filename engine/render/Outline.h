#pragma once
// An outline around the meshes of its object: every enabled MeshRenderer on the same object is drawn
// with a rim `outlineWidth` pixels wide in `outlineColor`, over the scene around the mesh's silhouette.
// A width of 0 or a colour with alpha 0 draws nothing. The rim is drawn afresh each frame from the
// meshes as they are, so `needsUpdate` (the flag that asks for a rebuild after a change) is only kept.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Outline : public Component {
  public:
    static void Describe(Schema<Outline>& s);

    Color outlineColor{1, 1, 1, 1};
    float outlineWidth = 2;  // pixels
    bool needsUpdate = false;
};

}  // namespace engine
