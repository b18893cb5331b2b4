/*
 * Rebuilds the Text on its own object from the source texts after each frame's updates. LateUpdate
 * decides whether the line shows at all, and Compose scans the format once, copying ordinary
 * characters and expanding placeholders. Inserted text is not scanned again, so braces in a source
 * appear as they are.
 */
#include "quiz/trivia/UITextLine.h"

#include <optional>

#include "platform/localisation/Localization.h"

namespace Zelvora {

void UITextLine::Describe(engine::Schema<UITextLine>& s) {
    s.field("format", &UITextLine::format)
        .field("term", &UITextLine::term)
        .field("sources", &UITextLine::sources)
        .field("emptyWithSources", &UITextLine::emptyWithSources);
}

std::string UITextLine::Compose() const {
    std::optional<std::string> phrase;
    if (!term.empty()) phrase = platform::Localization::Instance().GetTranslation(term);
    const std::string& format = phrase ? *phrase : this->format;
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        // A placeholder holds one or two characters: "{12}" has its brace 3 places on and passes,
        // while "{}" and "{123}" are copied literally. Only the opening brace is copied here, so
        // in "{{1}" the inner "{1}" is still expanded.
        if (close == std::string::npos || close == i + 1 || close - i > 3) {
            out += format[i];
            continue;
        }
        int k = 0;
        bool digits = true;
        for (std::size_t j = i + 1; j < close; ++j) {
            if (format[j] < '0' || format[j] > '9') digits = false;
            k = k * 10 + (format[j] - '0');
        }
        if (!digits || k < 1) {
            out += format[i];
            continue;
        }
        // A number beyond the list, or a source that is gone, adds nothing, but the placeholder is
        // still consumed.
        if (k <= int(sources.size()))
            if (const engine::Text* t = sources[std::size_t(k - 1)].get()) out += t->text;
        i = close;
    }
    return out;
}

void UITextLine::LateUpdate() {
    auto* text = object().GetComponent<engine::Text>();
    if (!text) return;
    // Without emptyWithSources the line is always composed; with it, one non-empty source is
    // enough.
    bool anything = !emptyWithSources;
    for (const auto& source : sources)
        if (source && !source->text.empty()) anything = true;
    text->text = anything ? Compose() : std::string();
}

}  // namespace Zelvora
