/*
 * Start shows the alert without reading the stored choice; SetLanguagePref stores the number it is
 * given under "FirstLanguageSelect" in the app preferences.
 */
#include "app/LanguageFirstTime.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/View.h"

void LanguageFirstTime::Start() {
    if (engine::View* alert = alertSurroundingView.get())
        alert->Show();
    else
        engine::Log::Error("LanguageFirstTime: no alert view is set");
}

void LanguageFirstTime::SetLanguagePref(int num) {
    engine().prefs().SetInt(engine::PrefSpace::App, "FirstLanguageSelect", num);
}
