/*
 * Sets the language of the shared localization by name as the component starts.
 */
#include "app/SetMainLanguage.h"

#include "platform/localisation/Localization.h"

void SetMainLanguage::Start() {
    platform::Localization::Instance().SetLanguage("English");
}
