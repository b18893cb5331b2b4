#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Text : public Component {
  public:
    void SetText(std::string value) { text = std::move(value); }

    static void Describe(Schema<Text>& s);

    std::string text;
    Color color{0, 0, 0, 1};
    int fontSize = 14;
    int alignment = 0;  // the renderer's anchor code; 0 is upper left
};

}  // namespace engine
