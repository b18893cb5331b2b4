#pragma once
// Keeps the Text on its object showing the translation of `term`: when enabled, when the language
// changes and when a token changes. A term with no translation leaves the text as it was.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace platform {

class Localize : public engine::Component {
  public:
    static void Describe(engine::Schema<Localize>& s);

    // Applies the current translation now.
    void OnLocalize();
    void SetTerm(const std::string& newTerm);

    void OnEnable() override;
    void OnDisable() override;

    std::string term;

  private:
    int languageListener_ = 0;
    int tokenListener_ = 0;
    bool warnedNoText_ = false;
};

}  // namespace platform
