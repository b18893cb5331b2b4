#pragma once
// Shows a button only while its content is held: the button lives three levels below the content's
// parent, so it is active exactly when that ancestor is the expected one.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

class EnableDisablePersistant : public engine::Component {
  public:
    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<EnableDisablePersistant>& s);

    engine::Ref<engine::SceneObject> persistantButton;
    std::string persistantParentName;
    engine::Ref<engine::SceneObject> persistantParent;
};
