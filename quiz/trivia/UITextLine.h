#pragma once
// One line of a screen made of other texts: "score {1}" shows "score 12.5" when the first source shows
// "12.5". A screen drawn as text puts every text on a line of its own, so a label and the number the
// game writes beside it are joined here; the sources themselves stay hidden. Follows them after every
// frame's updates.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Text.h"

namespace Zelvora {

class UITextLine : public engine::Component {
  public:
    // The format (the phrase of `term` in the current language when the tables have one, else `format`)
    // with each "{k}" (k from 1) replaced by the text of source k; "" for a missing source.
    std::string Compose() const;

    void LateUpdate() override;
    static void Describe(engine::Schema<UITextLine>& s);

    std::string format;
    std::string term;  // a localisation term; "" keeps `format`
    std::vector<engine::Ref<engine::Text>> sources;
    // The line stays empty (and so is not drawn) while every source is empty.
    bool emptyWithSources = false;
};

}  // namespace Zelvora
