#pragma once
// Scenes that exist only in English switch the language to English when they start.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class SetMainLanguage : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Schema<SetMainLanguage>&) {}
};
