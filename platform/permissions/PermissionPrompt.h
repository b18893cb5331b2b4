#pragma once
// The permission prompt as a scene sees it: asks the platform for a permission when its object first
// becomes active (askOnStart) and whenever Ask is called (an "allow" button), and hands the answer to
// the scene's bindings as the text "true" or "false". While the user has not answered, the
// device's dialog (promptView) is on screen. The answer is delivered on the frame after it is
// known, never inside the call that asked, so a binding may load a scene or destroy this object.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"

namespace platform {

class PermissionPrompt : public engine::Component {
  public:
    void Ask();
    // The device dialog's own buttons, where the app draws that dialog itself (a desktop has none).
    void Allow();
    void Deny();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<PermissionPrompt>& s);

    std::string permission = "camera";
    bool askOnStart = true;
    engine::Event onAsking;                    // the prompt opens
    engine::BasicEvent<std::string> onAnswer;  // "true" when granted, else "false"
    // The device's own dialog, shown while the prompt waits for the user (optional).
    engine::Ref<engine::View> promptView;

  private:
    int request_ = 0;
    std::optional<bool> answer_;
};

// Adds "PermissionPrompt" to the registry.
void RegisterPermissionComponents();

}  // namespace platform
