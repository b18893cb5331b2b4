/*
 * Lists the fields of Skybox and Outline by name in their schemas; a field left out here is not
 * described.
 */
#include "engine/render/Outline.h"
#include "engine/render/Skybox.h"

namespace engine {

void Skybox::Describe(Schema<Skybox>& s) {
    s.field("material", &Skybox::material);
}

void Outline::Describe(Schema<Outline>& s) {
    s.field("outlineColor", &Outline::outlineColor)
        .field("outlineWidth", &Outline::outlineWidth)
        .field("needsUpdate", &Outline::needsUpdate);
}

}  // namespace engine
