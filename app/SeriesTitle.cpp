/*
 * Builds the heading from two stored values, the content-pack label and the button name, and
 * writes it once at start.
 */
#include "app/SeriesTitle.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"

std::string SeriesTitle::Title() const {
    const engine::PrefStore& prefs = engine().prefs();
    const std::string label = prefs.GetString(engine::PrefSpace::App, "CurrentProductName");
    const std::string button = prefs.GetString(engine::PrefSpace::App, "buttonName");
    auto& phrases = platform::Localization::Instance();
    if (label.empty() && button.empty()) return phrases.Phrase("Series/None", noSeriesText);
    auto shown = displayNames.find(label);
    // A mapped label gives its display name, otherwise the button name is used, and the bare label
    // comes last. Unmapped "qw_dinosaurs" with button "Dino" ends as "Dino (qw_dinosaurs)".
    std::string name = shown != displayNames.end() ? shown->second : (button.empty() ? label : button);
    // Each series' name is a phrase of its label, in the language on screen.
    if (shown != displayNames.end()) name = phrases.Phrase("Series/" + label, name);
    // Without a label there is nothing to put in brackets.
    if (label.empty()) return name;
    return fmt::format("{} ({})", name, label);
}

void SeriesTitle::Start() {
    if (engine::Text* text = titleText.get())
        text->SetText(Title());
    else
        engine::Log::Error("SeriesTitle: no title text is set");
}
