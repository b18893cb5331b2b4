#pragma once
// Says whose turn it is, for screens that cannot show the sliding players strip (the terminal front
// end): the Text on the same object shows `prefix` and the current player's name while more than one
// player takes part, and nothing otherwise.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelTurnText : public engine::Component {
  public:
    void LateUpdate() override;
    static void Describe(engine::Schema<ZelTurnText>& s) { s.field("prefix", &ZelTurnText::prefix); }

    std::string prefix = "Turn: ";
};

}  // namespace Zelvora
