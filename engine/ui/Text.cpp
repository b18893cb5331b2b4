/*
 * Makes the label's text, looks and setter reachable by name through the schema.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::Describe(Schema<Text>& s) {
    s.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
    s.field("alignment", &Text::alignment);
    s.op("SetText", &Text::SetText);
}

}  // namespace engine
