/*
 * Keeps a text, or an input field's placeholder, in the current language. While enabled, the
 * component listens for language and token changes, and each one runs OnLocalize, which fetches
 * the phrase for its term again.
 */
#include "platform/localisation/Localize.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"

namespace platform {

void Localize::Describe(engine::Schema<Localize>& s) {
    s.field("term", &Localize::term);
    s.op("OnLocalize", &Localize::OnLocalize).op("SetTerm", &Localize::SetTerm);
}

void Localize::OnLocalize() {
    if (term.empty()) return;
    auto* text = object().GetComponent<engine::Text>();
    // An input field has no text of its own to translate: what it shows while empty is.
    auto* field = text ? nullptr : object().GetComponent<engine::InputField>();
    if (!text && !field) {
        // Warns once per component, since this runs again at every change.
        if (!warnedNoText_)
            engine::Log::Warningf("Localize on {}: no Text to translate into", object().Path());
        warnedNoText_ = true;
        return;
    }
    // Without a translation, the text already shown stays.
    if (auto translation = Localization::Instance().GetTranslation(term))
        (text ? text->text : field->placeholder) = std::move(*translation);
}

void Localize::SetTerm(const std::string& newTerm) {
    term = newTerm;
    // A disabled component only stores the term; OnEnable translates it later.
    if (IsActiveAndEnabled()) OnLocalize();
}

void Localize::OnEnable() {
    auto& l = Localization::Instance();
    // Listeners hold a weak reference: a component destroyed without OnDisable is simply skipped.
    engine::Ref<Localize> self(this);
    auto refresh = [self] {
        if (Localize* c = self.get())
            if (c->IsActiveAndEnabled()) c->OnLocalize();
    };
    languageListener_ = l.on_language_changed.Add(refresh);
    tokenListener_ = l.on_tokens_changed.Add(refresh);
    // Catches up with changes made while the component was not listening.
    OnLocalize();
}

void Localize::OnDisable() {
    auto& l = Localization::Instance();
    l.on_language_changed.Remove(languageListener_);
    l.on_tokens_changed.Remove(tokenListener_);
    // Listener ids start at 1, so 0 matches none and a repeated OnDisable removes nothing.
    languageListener_ = tokenListener_ = 0;
}

}  // namespace platform
