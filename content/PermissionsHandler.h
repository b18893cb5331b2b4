#pragma once
// The series-entry screen's camera-permission step: the permission panel with its status line and
// "allow" button, and the hand-over to the content-pack step once the camera may be used.
#include <string>

#include "app/LoadingScreen.h"
#include "content/DlcManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

class PermissionsHandler : public engine::Component {
  public:
    void VerifyPermission();
    // The permission prompt's answer: exactly "true" when the camera may be used.
    void HandlePermissionResult(std::string permissionWasGranted);

    void Start() override;
    static void Describe(engine::Schema<PermissionsHandler>& s);

    engine::Ref<engine::Button> _allowButton;
    engine::Ref<engine::Text> _textDebug;
    engine::Ref<engine::View> _canvas;
    engine::Ref<LoadingScreen> _loadingScript;
    engine::Ref<DlcManager> dlcManager;

    static inline const char* kAppDisplayName = "Quorrel";
};
