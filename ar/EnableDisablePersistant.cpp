/*
 * Compares the name of the button's third ancestor with the configured name on every update and
 * sets the button's active flag from it; persistantParent serves only for a consistency check at
 * start.
 */
#include "ar/EnableDisablePersistant.h"

#include "engine/log/Log.h"

void EnableDisablePersistant::Describe(engine::Schema<EnableDisablePersistant>& s) {
    s.field("persistantButton", &EnableDisablePersistant::persistantButton);
    s.field("persistantParentName", &EnableDisablePersistant::persistantParentName);
    s.field("persistantParent", &EnableDisablePersistant::persistantParent);
}

void EnableDisablePersistant::Start() {
    auto* parent = persistantParent.get();
    if (!parent || parent->name() != persistantParentName)
        engine::Log::Error("Persistant Parent Name Do Not Match");
}

void EnableDisablePersistant::Update() {
    auto* button = persistantButton.get();
    if (!button) return;
    const engine::SceneObject* above = button;
    // Stops early when the chain is shorter than three parents; `above` is then null and the
    // button is hidden.
    for (int i = 0; i < 3 && above; ++i) above = above->parent();
    bool show = above && above->name() == persistantParentName;
    // SetActive is called only on a change, not every frame.
    if (button->activeSelf() != show) button->SetActive(show);
}
