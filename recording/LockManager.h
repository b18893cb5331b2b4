#pragma once
// The parent's lock on the parent message slots. Locking stores a one-way digest of the birthday as
// typed (day + "/" + month) and the lock state in the preference store; unlocking needs the same texts
// or the reset code, which comes from the settings ("recording.resetCode") and has no built-in value: an
// empty code never unlocks. While locked, the code cannot be replaced. Inputs and digests are never
// logged.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

class LockManager : public engine::Component {
  public:
    static constexpr const char* kLockKey = "RecordingLock";
    static constexpr const char* kCodeKey = "LockingID";

    void Awake() override;

    void CheckLockingStatus();
    void ConfirmLockID();
    void SetLockingID();
    void ResetLockID();
    void ResetUsingDefaultID();
    void LockRecording();
    void UnlockRecording();
    bool IsLocked() const;

    static std::string Digest(const std::string& day, const std::string& month);

    static void Describe(engine::Schema<LockManager>& s);

    std::string resetID;
    engine::Ref<engine::Image> lockUnlockImage;
    std::shared_ptr<engine::Sprite> lockSprite, unlockSprite;
    engine::Ref<engine::Text> lockUnlockText;
    engine::Ref<engine::InputField> birthDayInput, birthMonthInput, resetInput;
    engine::Ref<engine::Text> confirmText;
    engine::Ref<engine::View> lockUnlockView, confirmLockView;
    engine::Ref<engine::SceneObject> lockButton, unlockButton, resetButton;

  private:
    std::string Typed(const engine::Ref<engine::InputField>& field) const;
    void ShowIcon(bool locked);
};
