#pragma once
// A named set of questions, picked on the category screens and handed to the game controller. A
// category may be made of sub-categories, whose questions it gathers in order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class Category : public engine::Component {
  public:
    // The question file's questions replace `questions` (or follow them with `append`); on failure the
    // list stays as it was and false is returned.
    bool LoadXml(std::string_view xmlPath, bool append);
    std::string SaveXml() const;
    // `questions` becomes the sub-categories' questions, in order.
    void UpdateSubcategories();
    // What the scene editor does when the settings change: a requested rebuild from at least one
    // sub-category runs and the request is cleared. Also run when the category is loaded.
    void Validate();

    void Awake() override { Validate(); }
    // The name the screens show: the phrase of `nameTerm` in the app's language, else `categoryName`
    // (which stays the category's key in records and messages).
    std::string ShownName() const;
    static void Describe(engine::Schema<Category>& s);

    Text categoryName;
    std::string nameTerm;
    Picture categoryIcon;
    engine::Color categoryColor{1, 0, 0, 1};
    std::vector<Question> questions;
    std::vector<Question> questionsTemp;
    std::vector<engine::Ref<Category>> subcategories;
    bool alreadyUsed = false;
    engine::Ref<engine::SceneObject> categoryObject;
    bool updateSubcategories = false;
};

}  // namespace Zelvora
