#pragma once
// The sky of a camera: while the camera's clear flags are Skybox, its picture starts from this sky
// instead of a plain colour. The sky material's main texture is a panorama (equirectangular: longitude
// across, latitude down), tinted by the material's colour; without a texture the sky is its colour
// fading darker toward the zenith. The sky is seen from the camera's rotation only, so turning the
// camera turns the sky.
#include <memory>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"

namespace engine {

class Skybox : public Component {
  public:
    static void Describe(Schema<Skybox>& s);
    std::shared_ptr<Material> material;
};

}  // namespace engine
