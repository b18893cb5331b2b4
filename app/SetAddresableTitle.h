#pragma once
// Bound to the series buttons: remembers the content-pack label of the chosen series.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class SetAddresableTitle : public engine::Component {
  public:
    void SetProductName(std::string productName);

    static void Describe(engine::Schema<SetAddresableTitle>& s) {
        s.op("SetProductName", &SetAddresableTitle::SetProductName);
    }
};
