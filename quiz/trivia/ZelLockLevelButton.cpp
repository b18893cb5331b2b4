#include "quiz/trivia/ZelLockLevelButton.h"

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/SceneTools.h"

namespace Zelvora {

void ZelLockLevelButton::CheckLockState() {
    if (engine().prefs().GetFloat(engine::PrefSpace::Basic, recordKey, 0.0f) < valueToUnlock) LockLevel();
}

void ZelLockLevelButton::LockLevel() {
    if (auto* button = object().GetComponent<engine::Button>()) button->SetInteractable(false);
    if (!lockedMessage.empty())
        if (auto* text = ComponentAt<engine::Text>(&object(), "Text")) text->text = lockedMessage;
}

}  // namespace Zelvora
