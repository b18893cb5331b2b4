/*
 * Lists the light's four settings in its schema, each under its field's name.
 */
#include "engine/render/Light.h"

namespace engine {

void Light::Describe(Schema<Light>& s) {
    s.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient);
}

}  // namespace engine
