#pragma once
// Sits on a series button and remembers the series the user picked under "buttonName".
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class ButtonNames : public engine::Component {
  public:
    std::string BN();
    // What the button's click is bound to.
    void ThisButtonName() { BN(); }

    static void Describe(engine::Schema<ButtonNames>& s) {
        s.field("titleName", &ButtonNames::titleName).field("bName", &ButtonNames::bName);
        s.op("BN", &ButtonNames::BN).op("ThisButtonName", &ButtonNames::ThisButtonName);
    }

    std::string titleName;
    std::string bName;
};
