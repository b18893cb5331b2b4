#pragma once
// One question of a series model's step-by-step quiz: the button that opens it (behind a lock), the
// question shown, and one answer template per answer slot.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

namespace engine {
class Animator;
class Button;
struct Sprite;
}  // namespace engine

struct QuizItems {
    std::string question;
    engine::Ref<engine::Button> questionButton;
    engine::Ref<engine::Animator> lockAnimation;  // states "Lock Anim" and "Unlock Anim"
    std::string questionString;
    std::shared_ptr<engine::Sprite> questionFooterSprite;
    std::vector<engine::Ref<engine::SceneObject>> answerItems;
    bool isAnswered = false;

    static void Describe(engine::Schema<QuizItems>& s);
};
