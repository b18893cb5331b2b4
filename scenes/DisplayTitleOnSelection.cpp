/*
 * Titles are switched in two passes, everything off and then the chosen category on, with empty
 * references skipped in both.
 */
#include "scenes/DisplayTitleOnSelection.h"

#include "engine/core/SceneObject.h"

void DisplayTitleOnSelection::Describe(engine::Schema<DisplayTitleOnSelection>& s) {
    s.field("titleCategory", &DisplayTitleOnSelection::titleCategory);
    s.op("DisplayTitleBasedCategorySelection", &DisplayTitleOnSelection::DisplayTitleBasedCategorySelection)
        .op("HideAllTitles", &DisplayTitleOnSelection::HideAllTitles);
}

void DisplayTitleOnSelection::HideAllTitles() {
    for (auto& category : titleCategory)
        for (auto& title : category.titleObjects)
            if (title) title->SetActive(false);
}

void DisplayTitleOnSelection::DisplayTitleBasedCategorySelection(std::string categoryName) {
    // Clearing first means an unknown name leaves no title showing, and a title listed under
    // several categories stays visible when one of them is chosen.
    HideAllTitles();
    for (auto& category : titleCategory)
        if (category.categoryName == categoryName)
            for (auto& title : category.titleObjects)
                if (title) title->SetActive(true);
}
