#pragma once
// A series of categories played one after the other, picked on a wheel of slices (or on a plain grid of
// buttons). After `categoriesToVictory` categories the series ends with the selector's own victory
// screen and sound.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class Category;

class ZelCategorySelector : public engine::Component {
  public:
    void SetCategory(int setValue);
    void StartGame();

    void Start() override;
    // Showing the screen again turns to the category to play next.
    void OnEnable() override;
    static void Describe(engine::Schema<ZelCategorySelector>& s);

    engine::Ref<engine::SceneObject> categoryWheelObject;
    engine::Ref<engine::SceneObject> categoryGridObject;
    engine::Ref<engine::SceneObject> wheelPointer;
    engine::Ref<engine::SceneObject> categoryObject;
    engine::Ref<engine::SceneObject> thisTransform;
    engine::Ref<engine::SceneObject> gameController;
    std::vector<engine::Ref<Category>> categories;
    int currentCategory = 0;
    float sliceSize = 0;
    float sliceAngle = 0;
    int categoriesToVictory = 3;
    engine::Ref<engine::SceneObject> victoryCanvas;
    Clip soundVictory;
    bool randomize = true;
    int index = 0;

  private:
    engine::SceneObject* Wheel() const;
    bool started_ = false;
    engine::Ref<engine::SceneObject> loaderCopy_;
};

}  // namespace Zelvora
