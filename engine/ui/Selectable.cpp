/*
 * Registers the fields controls share and decides whether a component answers the user, checking
 * the component itself before its surroundings.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::Describe(Schema<Selectable>& s) {
    s.field("interactable", &Selectable::interactable).op("SetInteractable", &Selectable::SetInteractable);
    s.field("normalColor", &Selectable::normalColor).field("pressedColor", &Selectable::pressedColor);
    s.field("disabledColor", &Selectable::disabledColor);
}

bool Interactable(const Component& c) {
    if (!c.IsActiveAndEnabled()) return false;
    // A component that is no Selectable has no flag of its own and passes this step.
    if (auto* s = dynamic_cast<const Selectable*>(&c); s && !s->interactable) return false;
    // The walk starts at the component's own object; a single blocking group at any level is
    // enough to refuse.
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

}  // namespace engine
