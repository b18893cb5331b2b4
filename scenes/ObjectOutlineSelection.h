#pragma once
// Outlines one group of objects at a time: every Outline under the chosen group's parent gets a wide
// green rim, the outlines of every other group are switched off.
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class ObjectOutlineSelection : public engine::Component {
  public:
    static constexpr float kSelectedWidth = 6;

    void ChangeOutline(engine::Ref<engine::SceneObject> objectOutlineParent);
    void ResetOutline();

    static void Describe(engine::Schema<ObjectOutlineSelection>& s);

    std::vector<engine::Ref<engine::SceneObject>> parentsOutline;
};
