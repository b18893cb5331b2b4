#pragma once
// The language button: toggles between English and Japanese and shows the current language's flag.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "platform/localisation/Localize.h"

// The preference (app space, string) holding the language the user chose last: "English", "Japanese".
inline constexpr const char* kStoredLanguageKey = "CurrentLanguage";
// At start: the stored choice, else the first-language popup's number ("FirstLanguageSelect").
void RestoreChosenLanguage(engine::Engine& engine);

class LocalizationHandler : public engine::Component {
  public:
    void ChangeLocalization();
    // Picks a language outright (the first-start language alert): 0 English, 1 Japanese.
    void SetLocalization(int index);

    void Start() override;
    static void Describe(engine::Schema<LocalizationHandler>& s);

    engine::Ref<engine::Image> m_languageIconContainer;
    std::vector<std::shared_ptr<engine::Sprite>> m_languageFlagIcon;  // [0] English, [1] Japanese
    int m_currentLanguageIndex = 0;
    engine::Ref<platform::Localize> localizationComponent;

  private:
    void ShowFlag();
    void ApplyLanguage();
};
