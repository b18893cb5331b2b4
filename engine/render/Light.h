#pragma once
// A light. The renderer shades lit materials with the brightest enabled directional light (shining
// along its object's forward axis) and the ambient colour; a scene without a light gets a soft light
// from above and behind the viewer, so models never draw black.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
  public:
    static void Describe(Schema<Light>& s);

    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    Color ambient{0.35f, 0.35f, 0.4f, 1};  // the scene's ambient light while this light is the one used
};

}  // namespace engine
