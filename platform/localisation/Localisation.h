#pragma once
// Localisation: the current language and its phrase tables, the Localize component that keeps a text
// translated, the SetLanguage component that switches languages, and the locale-based second package.
#include "platform/localisation/LocaleSettings.h"
#include "platform/localisation/Localization.h"
#include "platform/localisation/Localize.h"
#include "platform/localisation/SetLanguage.h"

namespace platform {

// Adds "Localize" and "SetLanguage" to the registry.
void RegisterLocalisationComponents();

}  // namespace platform
