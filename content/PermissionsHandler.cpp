/*
 * Drives the camera-permission panel through its states: hidden at the start, waiting while the
 * answer is pending, then either hidden for good or shown with instructions. VerifyPermission puts
 * up the waiting state and HandlePermissionResult ends it; both are exposed as operations in the
 * schema. A grant passes control on to the content-pack size check.
 */
#include "content/PermissionsHandler.h"

#include "engine/log/Log.h"
#include "platform/localisation/Localization.h"

void PermissionsHandler::Describe(engine::Schema<PermissionsHandler>& s) {
    s.field("_allowButton", &PermissionsHandler::_allowButton)
        .field("_textDebug", &PermissionsHandler::_textDebug);
    s.field("_canvas", &PermissionsHandler::_canvas)
        .field("_loadingScript", &PermissionsHandler::_loadingScript);
    s.field("dlcManager", &PermissionsHandler::dlcManager);
    s.op("VerifyPermission", &PermissionsHandler::VerifyPermission);
    s.op("HandlePermissionResult", &PermissionsHandler::HandlePermissionResult);
}

namespace {
std::string Phrase(const char* term, const char* english) {
    return platform::Localization::Instance().Phrase(term, english);
}
}  // namespace

void PermissionsHandler::Start() {
    if (engine::View* v = _canvas.get()) v->Hide();
    if (engine::Text* t = _textDebug.get()) t->SetText("");
}

// Asks for nothing itself: it shows the waiting text and locks the button, which stays locked
// until HandlePermissionResult reports a refusal.
void PermissionsHandler::VerifyPermission() {
    engine::Log::Info("VerifyPermission()");
    if (engine::Text* t = _textDebug.get())
        t->SetText(Phrase("Camera/Verifying", "Verifying camera permission..."));
    if (engine::Button* b = _allowButton.get()) b->SetInteractable(false);
}

// Each reference is tested on its own, so a scene without the text or the button still gets the
// panel change and the hand-over.
void PermissionsHandler::HandlePermissionResult(std::string permissionWasGranted) {
    engine::Log::Info("Callback.permissionWasGranted = " + permissionWasGranted);
    engine::Text* text = _textDebug.get();
    engine::Button* allow = _allowButton.get();
    if (!text) engine::Log::Warning("PermissionsHandler: _textDebug is not set in the scene");
    if (!allow) engine::Log::Warning("PermissionsHandler: _allowButton is not set in the scene");

    // The comparison is exact: "True", "1" or an empty string all take the refusal path below.
    if (permissionWasGranted == "true") {
        if (text) text->SetText(Phrase("Camera/Allowed", "You can now use the camera"));
        engine::Log::Info("Camera verified");
        if (engine::View* v = _canvas.get()) v->Hide();
        if (DlcManager* dlc = dlcManager.get())
            dlc->CheckDownloadSize();
        else
            engine::Log::Warning("PermissionsHandler: dlcManager is not set in the scene");
        return;
    }
    if (text) {
        std::string denied =
            Phrase("Camera/Denied", "Please enable camera access under: Settings > {[APP]} > Camera");
        // Only the first placeholder is replaced, and 7 is its length in characters; a translation
        // without it is shown unchanged.
        if (auto at = denied.find("{[APP]}"); at != std::string::npos) denied.replace(at, 7, kAppDisplayName);
        text->SetText(denied);
    }
    if (allow) allow->SetInteractable(true);
    if (engine::View* v = _canvas.get()) v->Show();
}
