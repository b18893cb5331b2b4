#pragma once
// A scene's handle on the current language: buttons and app components call it to switch languages.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace platform {

class SetLanguage : public engine::Component {
  public:
    static void Describe(engine::Schema<SetLanguage>& s);

    // Makes `language` the current language (nothing when it is empty).
    void ApplyLanguage();
    // Makes language number `index` of the list current.
    void SetLanguageIndex(int index);
    // Makes `name` current and remembers it in `language`.
    void SetLanguageName(const std::string& name);

    std::string language;
};

}  // namespace platform
