/*
 * Locks a level's button when the stored record falls short of valueToUnlock, greying out input
 * and replacing the label if there is a message.
 */
#include "quiz/trivia/ZelLockLevelButton.h"

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "platform/localisation/Localize.h"
#include "quiz/trivia/SceneTools.h"

namespace Zelvora {

void ZelLockLevelButton::CheckLockState() {
    // A record equal to the threshold is enough: with valueToUnlock 500, 499 locks and 500 does
    // not. A missing record reads as 0, which locks for a positive threshold.
    if (engine().prefs().GetFloat(engine::PrefSpace::Basic, recordKey, 0.0f) < valueToUnlock) LockLevel();
}

void ZelLockLevelButton::LockLevel() {
    if (auto* button = object().GetComponent<engine::Button>()) button->SetInteractable(false);
    const std::string message = lockedTerm.empty()
                                    ? lockedMessage
                                    : platform::Localization::Instance().Phrase(lockedTerm, lockedMessage);
    // Without a message the button stays locked but its label keeps its text.
    if (message.empty()) return;
    if (auto* text = ComponentAt<engine::Text>(&object(), "Text")) {
        // The label's own phrase would come back at the next change of language.
        if (auto* localize = text->object().GetComponent<platform::Localize>()) localize->SetEnabled(false);
        text->text = message;
    }
}

}  // namespace Zelvora
