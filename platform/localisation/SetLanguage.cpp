/*
 * Passes a scene's choice of language to the shared Localization object; a switch by index or name
 * updates `language` once that object accepts it.
 */
#include "platform/localisation/SetLanguage.h"

#include "platform/localisation/Localization.h"

namespace platform {

void SetLanguage::Describe(engine::Schema<SetLanguage>& s) {
    s.field("language", &SetLanguage::language);
    s.op("ApplyLanguage", &SetLanguage::ApplyLanguage)
        .op("SetLanguageIndex", &SetLanguage::SetLanguageIndex)
        .op("SetLanguageName", &SetLanguage::SetLanguageName);
}

void SetLanguage::ApplyLanguage() {
    if (!language.empty()) Localization::Instance().SetLanguage(std::string_view(language));
}

void SetLanguage::SetLanguageIndex(int index) {
    auto& l = Localization::Instance();
    // The name is read back after the switch, so a refused index leaves `language` as it was.
    if (l.SetLanguage(index)) language = l.CurrentLanguage();
}

void SetLanguage::SetLanguageName(const std::string& name) {
    if (Localization::Instance().SetLanguage(std::string_view(name))) language = name;
}

}  // namespace platform
