#pragma once
// A grid of category buttons. The first `startingCategories` are open; each later one opens once the
// category before it has been won (its "<name>Completed" key is 1). A button hands its category to the
// game controller and starts the game.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class Category;
class ZelDynamicXML;

class ZelCategoryGrid : public engine::Component {
  public:
    void SetCategory(int setValue);
    bool IsOpen(int index) const;

    void Start() override;
    // Showing the grid again starts `currentCategory`; the first showing only builds it.
    void OnEnable() override;
    static void Describe(engine::Schema<ZelCategoryGrid>& s);
    // The locked buttons' label.
    std::string LockedText() const;

    engine::Ref<engine::SceneObject> categoryGridObject;
    engine::Ref<engine::SceneObject> categoryObject;
    engine::Ref<engine::SceneObject> thisTransform;
    engine::Ref<engine::SceneObject> gameController;
    int startingCategories = 3;
    std::string lockedMessage = "Must complete previous category";
    std::string lockedTerm;  // with it, the message is its phrase in the app's language
    engine::Color lockedColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<engine::Ref<Category>> categories;
    int currentCategory = 0;
    int index = 0;

  private:
    engine::Ref<ZelDynamicXML> addedLoader_;
    bool started_ = false;
};

}  // namespace Zelvora
