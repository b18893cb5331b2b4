#pragma once
// Tells the player how to go on while the game shows a follow-up and waits for the question panel to
// be pressed; empty otherwise. The Text on the same object shows it.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelContinueHint : public engine::Component {
  public:
    void LateUpdate() override;
    static void Describe(engine::Schema<ZelContinueHint>& s) { s.field("hint", &ZelContinueHint::hint); }

    std::string hint = "(press the question to go on)";
};

}  // namespace Zelvora
