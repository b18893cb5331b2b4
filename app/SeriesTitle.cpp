#include "app/SeriesTitle.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Text.h"

std::string SeriesTitle::Title() const {
    const engine::PrefStore& prefs = engine().prefs();
    const std::string label = prefs.GetString(engine::PrefSpace::App, "CurrentProductName");
    const std::string button = prefs.GetString(engine::PrefSpace::App, "buttonName");
    if (label.empty() && button.empty()) return noSeriesText;
    auto shown = displayNames.find(label);
    const std::string name = shown != displayNames.end() ? shown->second : (button.empty() ? label : button);
    if (label.empty()) return name;
    return fmt::format("{} ({})", name, label);
}

void SeriesTitle::Start() {
    if (engine::Text* text = titleText.get())
        text->SetText(Title());
    else
        engine::Log::Error("SeriesTitle: no title text is set");
}
