/*
 * Turns each call into a named operation on the controller's object, its argument packed as JSON.
 * A missing object, or an operation nothing on it takes, ends in a logged warning, so callers get
 * no sign of failure.
 */
#include "quiz/trivia/CategoryMessages.h"

#include "engine/log/Log.h"
#include "quiz/trivia/SceneTools.h"

namespace Zelvora {
namespace {

void Send(engine::SceneObject* gameController, const char* op, const engine::Json* arg) {
    if (!gameController) {
        engine::Log::Warningf("No object tagged GameController to send {} to", op);
        return;
    }
    if (!SendToObject(*gameController, op, arg))
        engine::Log::Warningf("Nothing on '{}' takes {}", gameController->Path(), op);
}

}  // namespace

void SendQuestions(engine::SceneObject* gameController, const std::vector<Question>& questions) {
    const engine::Json list = engine::Codec<std::vector<Question>>::Write(questions);
    Send(gameController, "SetQuestions", &list);
}

void SendCategoryName(engine::SceneObject* gameController, const std::string& name) {
    const engine::Json value = name;
    Send(gameController, "SetCategoryName", &value);
}

void SendStartGame(engine::SceneObject* gameController) {
    // Null means no argument; the other two pass a local that outlives the call.
    Send(gameController, "StartGame", nullptr);
}

}  // namespace Zelvora
