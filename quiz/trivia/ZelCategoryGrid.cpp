/*
 * Builds a button for each category that is set by cloning a template, and turns a press into a
 * started game. Start finds the scene objects, asks IsOpen once for each button and gives a
 * listener to the open ones alone. SetCategory makes the handover in a fixed order: the questions
 * or a loader for them, then the category's name, then the start of the game. addedLoader_
 * remembers the loader put on the controller, so that a later choice can replace or remove it.
 */
#include "quiz/trivia/ZelCategoryGrid.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/CategoryMessages.h"
#include "quiz/trivia/SceneTools.h"
#include "quiz/trivia/UIRect.h"
#include "engine/ui/Selection.h"
#include "quiz/trivia/ZelDynamicXML.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {

std::string ZelCategoryGrid::LockedText() const {
    return lockedTerm.empty() ? lockedMessage
                              : platform::Localization::Instance().Phrase(lockedTerm, lockedMessage);
}

void ZelCategoryGrid::Describe(engine::Schema<ZelCategoryGrid>& s) {
    s.field("categoryGridObject", &ZelCategoryGrid::categoryGridObject)
        .field("categoryObject", &ZelCategoryGrid::categoryObject)
        .field("thisTransform", &ZelCategoryGrid::thisTransform);
    s.field("gameController", &ZelCategoryGrid::gameController)
        .field("startingCategories", &ZelCategoryGrid::startingCategories)
        .field("lockedMessage", &ZelCategoryGrid::lockedMessage)
        .field("lockedTerm", &ZelCategoryGrid::lockedTerm);
    s.field("lockedColor", &ZelCategoryGrid::lockedColor)
        .field("categories", &ZelCategoryGrid::categories)
        .field("currentCategory", &ZelCategoryGrid::currentCategory);
    s.op("SetCategory", &ZelCategoryGrid::SetCategory);
}

bool ZelCategoryGrid::IsOpen(int i) const {
    // With startingCategories at 3, indexes 0 to 2 pass here, while index 3 needs the "Completed"
    // key of category 2 to be 1. An unset previous category keeps the next one closed. The key is
    // built from categoryName, not from ShownName, which labels the button.
    if (i < startingCategories) return true;
    if (i < 1 || i > int(categories.size())) return false;
    const Category* previous = categories[std::size_t(i - 1)].get();
    return previous && engine().prefs().GetInt(engine::PrefSpace::Basic,
                                               TextOr(previous->categoryName) + "Completed", 0) == 1;
}

void ZelCategoryGrid::OnEnable() {
    // started_ is set in Start, so an enable that comes before it starts no game.
    if (started_) SetCategory(currentCategory);
}

void ZelCategoryGrid::Start() {
    engine::Engine& e = engine();
    // An object found by name or tag replaces the reference set in the scene; when nothing is
    // found, that reference stays.
    if (engine::SceneObject* found = e.Find("CategoryGrid")) categoryGridObject = found;
    if (engine::SceneObject* found = e.Find("CategoryGrid/Category")) categoryObject = found;
    if (!thisTransform) thisTransform = &object();
    if (engine::SceneObject* found = e.FindWithTag("GameController")) gameController = found;
    started_ = true;

    engine::SceneObject* grid = categoryGridObject.get();
    engine::SceneObject* templ = categoryObject.get();
    if (!grid || !templ) return;
    engine::Ref<ZelCategoryGrid> self(this);
    engine::Ref<engine::SceneObject> own(&object());
    engine::SceneObject* firstCopy = nullptr;
    for (index = 0; index < int(categories.size()); ++index) {
        Category* category = categories[std::size_t(index)].get();
        // A skipped entry still uses up its index, so the number a button passes to SetCategory
        // matches the position in categories.
        if (!category) {
            engine::Log::Warningf("ZelCategoryGrid: category {} is not set and gets no button", index);
            continue;
        }
        engine::SceneObject* button = CloneObject(*templ, grid);
        if (!button) break;
        button->SetActive(true);
        if (!firstCopy) firstCopy = button;
        if (auto* label = ComponentAt<engine::Text>(button, "Text")) label->text = category->ShownName();
        category->categoryObject = button;
        if (auto* icon = ComponentAt<engine::Image>(button, "Icon")) icon->sprite = category->categoryIcon;
        auto* image = button->GetComponent<engine::Image>();
        if (image) image->color = category->categoryColor;
        auto* press = button->GetComponent<engine::Button>();
        if (press) {
            // The copy may bring the template's own press actions along; both kinds are removed so
            // that a press does only what is added below.
            press->onClick.bindings.clear();
            press->onClick.RemoveAllListeners();
        }
        if (IsOpen(index)) {
            // index is a member that moves on with the loop, so the listener keeps its own copy of
            // the value.
            const int i = index;
            if (press)
                press->onClick.AddListener([self, own, i] {
                    if (self) self->SetCategory(i);
                    if (own) own->SetActive(false);
                });
        } else {
            // A locked button gets no listener. Its state is settled here, once, when the grid is
            // built.
            if (auto* label = ComponentAt<engine::Text>(button, "Text")) label->text = LockedText();
            if (image) image->color = lockedColor;
        }
    }
    if (firstCopy) engine::UISelection::Select(firstCopy);
    templ->SetActive(false);

    auto* layout = grid->GetComponent<engine::GridLayoutGroup>();
    auto* rect = grid->GetComponent<UIRect>();
    if (layout && rect) {
        // At least one column, so the division below can't be by zero. Seven categories in three
        // columns give ceil(2.33) = 3 rows; with cells 80 high and a spacing of 10 the height
        // becomes 3 * 90 = 270.
        const int columns = std::max(1, layout->constraintCount);
        const int rows = int(std::ceil(double(categories.size()) / double(columns)));
        rect->size.y = float(rows) * (layout->cellSize.y + layout->spacing.y);
    }
}

void ZelCategoryGrid::SetCategory(int setValue) {
    if (!categoryGridObject) return;
    // An index out of range or an unset entry ends here, before anything is sent to the
    // controller.
    if (setValue < 0 || setValue >= int(categories.size()) || !categories[std::size_t(setValue)]) {
        engine::Log::Warningf("ZelCategoryGrid: there is no category {}", setValue);
        return;
    }
    Category& category = *categories[std::size_t(setValue)];
    engine::SceneObject* controller = gameController.get();
    // A category with a loader on its object gets its questions from a file, so its own list is
    // not sent in this branch.
    if (auto* loader = category.object().GetComponent<ZelDynamicXML>()) {
        if (controller) {
            // One loader of ours at a time on the controller; a second choice replaces the first.
            if (addedLoader_) engine().Destroy(addedLoader_.get());
            auto* copy = controller->AddComponent<ZelDynamicXML>();
            copy->addressType = loader->addressType;
            // The resolved address is copied because the category's loader may never have woken
            // and may still hold only the file name.
            copy->xmlAddress = loader->ResolvedAddress();
            copy->xmlLoadTimeout = loader->xmlLoadTimeout;
            copy->xmlLoadErrorCanvas = loader->xmlLoadErrorCanvas;
            addedLoader_ = copy;
            if (auto* plain = controller->GetComponent<ZelGameController>()) plain->dynamicXML = copy;
        }
    } else {
        // A loader left from an earlier choice would fetch that category's file over these questions.
        if (addedLoader_) {
            if (controller)
                if (auto* plain = controller->GetComponent<ZelGameController>();
                    plain && plain->dynamicXML == addedLoader_)
                    plain->dynamicXML.Reset();
            engine().Destroy(addedLoader_.get());
            addedLoader_.Reset();
        }
        // Subcategories are brought up to date before the question list is read for sending.
        if (!category.subcategories.empty()) category.UpdateSubcategories();
        SendQuestions(controller, category.questions);
    }
    SendCategoryName(controller, TextOr(category.categoryName));
    SendStartGame(controller);
}

}  // namespace Zelvora
