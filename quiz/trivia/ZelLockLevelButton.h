#pragma once
// A menu button that stays locked until a high score is reached (read from the preference store, basic
// space, under `recordKey`).
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelLockLevelButton : public engine::Component {
  public:
    void CheckLockState();
    void LockLevel();

    void Awake() override { CheckLockState(); }
    static void Describe(engine::Schema<ZelLockLevelButton>& s) {
        s.field("recordKey", &ZelLockLevelButton::recordKey)
            .field("valueToUnlock", &ZelLockLevelButton::valueToUnlock)
            .field("lockedMessage", &ZelLockLevelButton::lockedMessage)
            .field("lockedTerm", &ZelLockLevelButton::lockedTerm);
        s.op("CheckLockState", &ZelLockLevelButton::CheckLockState)
            .op("LockLevel", &ZelLockLevelButton::LockLevel);
    }

    std::string recordKey = "CS_GameHighScore";
    float valueToUnlock = 1000;
    std::string lockedMessage = "Get 1000 points in Single Player";
    std::string lockedTerm;  // with it, the message is its phrase in the app's language
};

}  // namespace Zelvora
