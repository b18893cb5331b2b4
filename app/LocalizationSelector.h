#pragma once
// Language buttons of the locale-based localisation package.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class LocalizationSelector : public engine::Component {
  public:
    // `localeType` is a locale code such as "en" or "ja".
    void ChangeLocalization(std::string localeType);

    static void Describe(engine::Schema<LocalizationSelector>& s) {
        s.op("ChangeLocalization", &LocalizationSelector::ChangeLocalization);
    }
};
