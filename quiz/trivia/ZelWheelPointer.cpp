/*
 * Reads the selector's current category each frame and writes its shown name into the Text beside
 * it, or clears that Text when there is no category to name.
 */
#include "quiz/trivia/ZelWheelPointer.h"

#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/ZelCategorySelector.h"

namespace Zelvora {

void ZelWheelPointer::Describe(engine::Schema<ZelWheelPointer>& s) {
    s.field("selector", &ZelWheelPointer::selector)
        .field("format", &ZelWheelPointer::format)
        .field("term", &ZelWheelPointer::term);
}

void ZelWheelPointer::LateUpdate() {
    auto* text = object().GetComponent<engine::Text>();
    if (!text) return;
    const ZelCategorySelector* wheel = selector.get();
    // Without a wheel the index is -1, so the range test below fails before the wheel is
    // dereferenced.
    const int at = wheel ? wheel->currentCategory : -1;
    const Category* next =
        at >= 0 && at < int(wheel->categories.size()) ? wheel->categories[std::size_t(at)].get() : nullptr;
    if (!next) {
        text->text.clear();
        return;
    }
    std::string line = term.empty() ? format : platform::Localization::Instance().Phrase(term, format);
    const std::string name = next->ShownName();
    // Only the first "{}" is replaced; a line without one, such as "Next:", gets the name appended
    // as "Next: Music".
    if (auto brace = line.find("{}"); brace != std::string::npos)
        line.replace(brace, 2, name);
    else
        line += " " + name;
    text->text = line;
}

}  // namespace Zelvora
