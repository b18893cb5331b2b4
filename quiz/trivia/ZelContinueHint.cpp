/*
 * Looks the controller up anew in each LateUpdate and rewrites the text every time; without a
 * controller the hint is cleared.
 */
#include "quiz/trivia/ZelContinueHint.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {

void ZelContinueHint::LateUpdate() {
    auto* text = object().GetComponent<engine::Text>();
    if (!text) return;
    auto* game = engine().FindObjectOfType<ZelGameControllerBase>();
    const bool waiting = game && game->waitingToGoOn();
    text->text = waiting ? hint : std::string();
}

}  // namespace Zelvora
