/*
 * Registers the public fields of both components with their schemas, under the same names as the
 * members.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

void CanvasGroup::Describe(Schema<CanvasGroup>& s) {
    s.field("alpha", &CanvasGroup::alpha).field("interactable", &CanvasGroup::interactable);
    s.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void Canvas::Describe(Schema<Canvas>& s) {
    s.field("sortingOrder", &Canvas::sortingOrder).field("background", &Canvas::background);
}

}  // namespace engine
