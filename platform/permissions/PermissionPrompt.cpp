/*
 * Links a scene's bindings and dialog view to Permissions. Ask files a request whose callback
 * stores the answer in answer_, and a later Update passes it to onAnswer. A non-zero request_
 * means the prompt is open and can still be cancelled.
 */
#include "platform/permissions/PermissionPrompt.h"

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "platform/permissions/Permissions.h"

namespace platform {

void PermissionPrompt::Describe(engine::Schema<PermissionPrompt>& s) {
    s.field("permission", &PermissionPrompt::permission).field("askOnStart", &PermissionPrompt::askOnStart);
    s.field("onAsking", &PermissionPrompt::onAsking).field("onAnswer", &PermissionPrompt::onAnswer);
    s.field("promptView", &PermissionPrompt::promptView);
    s.op("Ask", &PermissionPrompt::Ask);
    s.op("Allow", &PermissionPrompt::Allow).op("Deny", &PermissionPrompt::Deny);
}

void PermissionPrompt::Allow() {
    Permissions::Instance().Answer(permission, true);
}
void PermissionPrompt::Deny() {
    Permissions::Instance().Answer(permission, false);
}

void PermissionPrompt::Start() {
    if (askOnStart) Ask();
}

void PermissionPrompt::Ask() {
    if (request_) return;  // the prompt is already open
    onAsking.Invoke();
    // The callback reaches the component through this Ref and tests it, so an answer that comes
    // after the component is gone does nothing.
    engine::Ref<PermissionPrompt> self(this);
    request_ = Permissions::Instance().Request(permission, [self](bool granted) {
        if (PermissionPrompt* p = self.get()) {
            p->request_ = 0;
            p->answer_ = granted;
            if (engine::View* v = p->promptView.get()) v->Hide();
        }
    });
    // A known answer has already run the callback inside Request, which then returned 0, so the
    // dialog stays closed.
    if (request_)
        if (engine::View* v = promptView.get()) v->Show();
}

void PermissionPrompt::Update() {
    if (!answer_) return;
    bool granted = *answer_;
    // Cleared before the event, because a binding may destroy this object or ask again.
    answer_.reset();
    onAnswer.Invoke(granted ? "true" : "false");
}

void PermissionPrompt::OnDestroy() {
    if (request_) Permissions::Instance().Cancel(request_);
    request_ = 0;
}

void RegisterPermissionComponents() {
    engine::Registry::Instance().Add<PermissionPrompt>("PermissionPrompt");
}

}  // namespace platform
