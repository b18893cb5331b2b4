#pragma once
// The second, locale-based localisation package: a list of available locales and the selected one.
// Process-wide, main thread only; independent of Localization's current language.
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Schema.h"
#include "platform/localisation/Localization.h"

namespace platform {

struct Locale {
    std::string code;  // "en", "ja"
    std::string name;  // "English", "Japanese"

    bool operator==(const Locale&) const = default;
    static void Describe(engine::Schema<Locale>& s);
};

class LocaleSettings {
  public:
    static LocaleSettings& Instance();
    // Back to English selected and no listeners (tests).
    static void Reset();

    const std::vector<Locale>& AvailableLocales() const { return available_; }
    // Null when no available locale has that code.
    const Locale* GetLocale(std::string_view code) const;
    // An unknown code is logged and changes nothing. A change notifies on_selected_locale_changed.
    bool SetSelectedLocale(std::string_view code);
    bool SetSelectedLocale(const Locale& locale) { return SetSelectedLocale(locale.code); }
    const Locale& SelectedLocale() const { return available_[selected_]; }

    Listeners on_selected_locale_changed;

  private:
    std::vector<Locale> available_ = {{"en", "English"}, {"ja", "Japanese"}};
    std::size_t selected_ = 0;
};

}  // namespace platform
