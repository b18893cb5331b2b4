/*
 * Keeps a category's question list filled, either from a question file or by joining the lists of
 * its sub-categories, and finds the name to show.
 */
#include "quiz/trivia/Category.h"

#include "engine/log/Log.h"
#include "platform/localisation/Localization.h"
#include "quiz/trivia/QuestionFile.h"

namespace Zelvora {

void Category::Describe(engine::Schema<Category>& s) {
    s.field("categoryName", &Category::categoryName)
        .field("categoryIcon", &Category::categoryIcon)
        .field("categoryColor", &Category::categoryColor)
        .field("nameTerm", &Category::nameTerm);
    s.field("questions", &Category::questions)
        .field("questionsTemp", &Category::questionsTemp)
        .field("subcategories", &Category::subcategories);
    s.field("alreadyUsed", &Category::alreadyUsed)
        .field("categoryObject", &Category::categoryObject)
        .field("updateSubcategories", &Category::updateSubcategories);
    s.op("UpdateSubcategories", &Category::UpdateSubcategories).op("SaveXml", &Category::SaveXml);
}

std::string Category::ShownName() const {
    if (nameTerm.empty()) return TextOr(categoryName);
    return platform::Localization::Instance().Phrase(nameTerm, TextOr(categoryName));
}

bool Category::LoadXml(std::string_view xmlPath, bool append) {
    return LoadQuestionsInto(questions, xmlPath, append, -1, true, "Category " + TextOr(categoryName));
}

std::string Category::SaveXml() const {
    return WriteQuestionFile(questions, QuestionFileStyle::Category);
}

// Takes each sub-category's list as it stands now, one level deep: sub-categories of a
// sub-category are not rebuilt first. With no sub-categories at all the list ends up empty, which
// Validate guards against.
void Category::UpdateSubcategories() {
    questionsTemp.clear();
    for (auto& ref : subcategories) {
        Category* sub = ref.get();
        if (!sub) {
            engine::Log::Warningf("Category {}: a sub-category is gone and is left out",
                                  TextOr(categoryName));
            continue;
        }
        // A category listed as its own sub-category would otherwise read the list it is rebuilding.
        const std::vector<Question>& from = sub == this ? questions : sub->questions;
        questionsTemp.insert(questionsTemp.end(), from.begin(), from.end());
    }
    questions = std::move(questionsTemp);
    // A moved-from vector has no promised content, so it is emptied.
    questionsTemp.clear();
}

void Category::Validate() {
    if (!updateSubcategories || subcategories.empty()) return;
    UpdateSubcategories();
    // Cleared so that the rebuild runs once per request. A category that lists itself would
    // otherwise grow each time: 2 questions of its own and 3 from another make 5, then 8.
    updateSubcategories = false;
}

}  // namespace Zelvora
