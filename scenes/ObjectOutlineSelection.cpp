/*
 * Highlights one group by first clearing every listed group and then colouring the chosen one, so
 * the previous choice never has to be remembered.
 */
#include "scenes/ObjectOutlineSelection.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Outline.h"

namespace {
void SetOutlines(engine::SceneObject& parent, float width, engine::Color colour) {
    for (auto* outline : parent.GetComponentsInChildren<engine::Outline>(true)) {
        outline->outlineWidth = width;
        outline->outlineColor = colour;
        // Width and colour are plain field writes, so this flag is what marks the outline as
        // changed.
        outline->needsUpdate = true;
    }
}
}  // namespace

void ObjectOutlineSelection::Describe(engine::Schema<ObjectOutlineSelection>& s) {
    s.field("parentsOutline", &ObjectOutlineSelection::parentsOutline);
    s.op("ChangeOutline", &ObjectOutlineSelection::ChangeOutline)
        .op("ResetOutline", &ObjectOutlineSelection::ResetOutline);
}

void ObjectOutlineSelection::ResetOutline() {
    for (auto& group : parentsOutline)
        if (group) SetOutlines(*group, 0, {0, 0, 0, 0});
}

void ObjectOutlineSelection::ChangeOutline(engine::Ref<engine::SceneObject> objectOutlineParent) {
    ResetOutline();
    engine::SceneObject* chosen = objectOutlineParent.get();
    if (!chosen) return;
    // Groups are matched by name, not identity; a name that is not listed leaves all the groups
    // cleared.
    for (auto& group : parentsOutline)
        if (group && group->name() == chosen->name())
            SetOutlines(*chosen, kSelectedWidth, {71.0f / 255.0f, 1, 0, 1});
}
