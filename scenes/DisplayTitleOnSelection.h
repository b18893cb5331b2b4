#pragma once
// Shows the title objects of one category at a time (the other categories' titles are hidden).
#include <string>
#include <vector>

#include "app/SharedRecords.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class DisplayTitleOnSelection : public engine::Component {
  public:
    void DisplayTitleBasedCategorySelection(std::string categoryName);
    void HideAllTitles();

    void Awake() override { HideAllTitles(); }
    static void Describe(engine::Schema<DisplayTitleOnSelection>& s);

    std::vector<TitleCategory> titleCategory;
};
