/*
 * Hands the locale code unchanged to the shared LocaleSettings, separately from
 * LocalizationHandler's Localization.
 */
#include "app/LocalizationSelector.h"

#include "platform/localisation/LocaleSettings.h"

void LocalizationSelector::ChangeLocalization(std::string localeType) {
    platform::LocaleSettings::Instance().SetSelectedLocale(localeType);
}
