/*
 * Keeps the current language, its flag picture and the stored choice in step.
 * RestoreChosenLanguage puts a saved language back into Localization. In the component, Start only
 * derives the index and flag from the current language, while ChangeLocalization and
 * SetLocalization also run ApplyLanguage, which switches the language and saves it. The index 0 or
 * 1 is shared by the flag list and Localization, so both must keep the order English, Japanese.
 */
#include "app/LocalizationHandler.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Image.h"
#include "platform/localisation/Localization.h"
#include "platform/localisation/Localize.h"

void RestoreChosenLanguage(engine::Engine& engine) {
    auto& prefs = engine.prefs();
    auto& phrases = platform::Localization::Instance();
    // The stored name wins over the first-start number. With neither present, the language is left
    // as Localization already has it.
    if (const std::string stored = prefs.GetString(engine::PrefSpace::App, kStoredLanguageKey);
        !stored.empty())
        phrases.SetLanguage(stored);
    else if (prefs.HasKey(engine::PrefSpace::App, "FirstLanguageSelect"))
        phrases.SetLanguage(prefs.GetInt(engine::PrefSpace::App, "FirstLanguageSelect"));
}

void LocalizationHandler::Describe(engine::Schema<LocalizationHandler>& s) {
    s.field("m_languageIconContainer", &LocalizationHandler::m_languageIconContainer);
    s.field("m_languageFlagIcon", &LocalizationHandler::m_languageFlagIcon);
    s.field("m_currentLanguageIndex", &LocalizationHandler::m_currentLanguageIndex);
    s.field("localizationComponent", &LocalizationHandler::localizationComponent);
    s.op("ChangeLocalization", &LocalizationHandler::ChangeLocalization);
    s.op("SetLocalization", &LocalizationHandler::SetLocalization);
}

// Shows the flag without calling ApplyLanguage, so merely opening a scene does not overwrite the
// stored choice. For a third language both index and icon stay as they were.
void LocalizationHandler::Start() {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    if (language == "English")
        m_currentLanguageIndex = 0;
    else if (language == "Japanese")
        m_currentLanguageIndex = 1;
    else
        return;
    ShowFlag();
}

void LocalizationHandler::ChangeLocalization() {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    // The new index comes from the language in use, not from m_currentLanguageIndex, so a change
    // made elsewhere cannot put the toggle out of step: "English" gives 1, "Japanese" gives 0.
    if (language == "English")
        m_currentLanguageIndex = 1;
    else if (language == "Japanese")
        m_currentLanguageIndex = 0;
    else
        return;
    ShowFlag();
    ApplyLanguage();
}

void LocalizationHandler::SetLocalization(int index) {
    if (index != 0 && index != 1) {
        engine::Log::Errorf("LocalizationHandler: there is no language {} (0 English, 1 Japanese)", index);
        return;
    }
    m_currentLanguageIndex = index;
    ShowFlag();
    ApplyLanguage();
}

void LocalizationHandler::ShowFlag() {
    engine::Image* icon = m_languageIconContainer.get();
    if (!icon) return;
    // A negative index becomes a huge unsigned value, so the single comparison below rejects it
    // along with one past the end.
    const auto index = std::size_t(m_currentLanguageIndex);
    if (index >= m_languageFlagIcon.size()) {
        engine::Log::Errorf("LocalizationHandler: no flag picture for language {}", m_currentLanguageIndex);
        return;
    }
    icon->sprite = m_languageFlagIcon[index];
}

void LocalizationHandler::ApplyLanguage() {
    // The switch must come first, because the name saved below is read back from Localization.
    platform::Localization::Instance().SetLanguage(m_currentLanguageIndex);
    // The user's choice is kept for the next start (a scene that forces English does not change it).
    engine().prefs().SetString(engine::PrefSpace::App, kStoredLanguageKey,
                               platform::Localization::Instance().CurrentLanguage());
    // Every Localize follows the language by itself; this one is asked at once so its text is right
    // before the next frame is drawn.
    if (platform::Localize* localize = localizationComponent.get()) localize->OnLocalize();
}
