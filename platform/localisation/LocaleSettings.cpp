/*
 * Keeps the selected locale as an index into the list of available ones. Selecting goes by code
 * through GetLocale, and listeners are told only after the index has really changed.
 */
#include "platform/localisation/LocaleSettings.h"

#include "engine/log/Log.h"

namespace platform {

void Locale::Describe(engine::Schema<Locale>& s) {
    s.field("code", &Locale::code).field("name", &Locale::name);
}

LocaleSettings& LocaleSettings::Instance() {
    static LocaleSettings instance;
    return instance;
}

void LocaleSettings::Reset() {
    LocaleSettings& l = Instance();
    l.selected_ = 0;
    l.on_selected_locale_changed.Clear();
}

const Locale* LocaleSettings::GetLocale(std::string_view code) const {
    for (auto& l : available_)
        if (l.code == code) return &l;
    return nullptr;
}

bool LocaleSettings::SetSelectedLocale(std::string_view code) {
    const Locale* l = GetLocale(code);
    if (!l) {
        engine::Log::Warningf("LocaleSettings: no available locale \"{}\"", code);
        return false;
    }
    // GetLocale returns a pointer into available_, so the distance from its start is the index:
    // "ja" gives 1.
    std::size_t index = std::size_t(l - available_.data());
    if (index == selected_) return true;
    selected_ = index;
    on_selected_locale_changed.Notify();
    return true;
}

}  // namespace platform
