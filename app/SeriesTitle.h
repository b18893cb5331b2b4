#pragma once
// The heading of the series menu: which series the user picked on the home screen.
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Text.h"

class SeriesTitle : public engine::Component {
  public:
    // What the heading says for the stored series; used at start.
    std::string Title() const;

    void Start() override;
    static void Describe(engine::Schema<SeriesTitle>& s) {
        s.field("titleText", &SeriesTitle::titleText).field("displayNames", &SeriesTitle::displayNames);
        s.field("noSeriesText", &SeriesTitle::noSeriesText);
    }

    engine::Ref<engine::Text> titleText;
    // Content-pack label → the name shown ("qw_dinosaurs" → "Dinosaurs").
    std::map<std::string, std::string> displayNames;
    std::string noSeriesText = "No series chosen yet";
};
