#pragma once
// Several screens take pinch and turn gestures; this turns multi-touch on when its scene starts.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class ResetEventSystem : public engine::Component {
  public:
    void Start() override;

    static void Describe(engine::Schema<ResetEventSystem>&) {}
};
