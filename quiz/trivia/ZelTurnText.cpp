/*
 * Rebuilds the line each frame from the game controller's state, so a change of player needs no
 * event.
 */
#include "quiz/trivia/ZelTurnText.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {

void ZelTurnText::LateUpdate() {
    auto* text = object().GetComponent<engine::Text>();
    if (!text) return;
    auto* game = engine().FindObjectOfType<ZelGameControllerBase>();
    // The index is checked against the player list here because the next statement uses it
    // unchecked.
    const bool turns = game && game->numberOfPlayers > 1 && game->currentPlayer >= 0 &&
                       game->currentPlayer < int(game->players.size()) && !game->isGameOver;
    text->text = turns ? prefix + game->players[std::size_t(game->currentPlayer)].name : std::string();
}

}  // namespace Zelvora
