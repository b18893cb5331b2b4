#pragma once
// What the category screens send to the game controller's object, by operation name: the chosen
// category's questions, its name, and the start of the game.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

void SendQuestions(engine::SceneObject* gameController, const std::vector<Question>& questions);
void SendCategoryName(engine::SceneObject* gameController, const std::string& name);
void SendStartGame(engine::SceneObject* gameController);

}  // namespace Zelvora
