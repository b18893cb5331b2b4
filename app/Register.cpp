/*
 * Fills the shared Registry with the component types that scene files can name. The engine's and
 * platform's own registrations run first, then each app class is added under a string. Add is a
 * template on the class, which is why the header of each registered type is included above. A new
 * component needs both its include and an Add line here.
 */
#include "app/Register.h"

#include "app/AllowScreenAutoRotate.h"
#include "app/AndroidApplicationExit.h"
#include "app/AudioManager.h"
#include "app/AudioUtilities.h"
#include "app/ButtonNames.h"
#include "app/Defines.h"
#include "app/FirstRun.h"
#include "app/GooglePlayDataCollectionFix.h"
#include "app/InternetChecker.h"
#include "app/LanguageFirstTime.h"
#include "app/LaunchSequence.h"
#include "app/LinkWebsite.h"
#include "app/LoadingScreen.h"
#include "app/LocalizationHandler.h"
#include "app/LocalizationSelector.h"
#include "app/MainMenu.h"
#include "app/OpenOtherApp.h"
#include "app/OptionMenu.h"
#include "app/OptionSettings.h"
#include "app/PropertyHolder.h"
#include "app/ResetEventSystem.h"
#include "app/SavingPath.h"
#include "app/SeriesTitle.h"
#include "app/SetAddresableTitle.h"
#include "app/SetLocalizationAudioclip.h"
#include "app/SetMainLanguage.h"
#include "app/SimpleSceneLoader.h"
#include "app/ToastMessage.h"
#include "engine/reflect/Registry.h"
#include "platform/content/ContentSystem.h"
#include "platform/localisation/Localisation.h"

void RegisterAppComponents() {
    engine::RegisterEngineComponents();
    platform::RegisterLocalisationComponents();
    platform::RegisterContentModels();

    engine::Registry& r = engine::Registry::Instance();
    // The string is the name scene files use, and it does not follow the class: renaming a class
    // without keeping its string would break scenes that name it.
    r.Add<Defines>("Defines");
    r.Add<SavingPath>("SavingPath");
    r.Add<ButtonNames>("ButtonNames");
    r.Add<PropertyHolder>("PropertyHolder");

    r.Add<FirstRun>("FirstRun");
    r.Add<LanguageFirstTime>("LanguageFirstTime");
    // LoadingScreen stores "buttonName" and SetAddresableTitle stores "CurrentProductName";
    // SeriesTitle, added last, builds its heading from both.
    r.Add<LoadingScreen>("LoadingScreen");
    r.Add<SetAddresableTitle>("SetAddresableTitle");
    r.Add<SimpleSceneLoader>("SimpleSceneLoader");
    r.Add<MainMenu>("MainMenu");
    r.Add<AndroidApplicationExit>("AndroidApplicationExit");
    r.Add<LaunchSequence>("LaunchSequence");
    r.Add<ResetEventSystem>("ResetEventSystem");

    r.Add<AudioManager>("AudioManager");
    // OptionSettings and OptionMenu are separate views with their own mixer parameter names and
    // preference spaces, so one cannot stand in for the other.
    r.Add<OptionSettings>("OptionSettings");
    r.Add<OptionMenu>("OptionMenu");
    r.Add<AudioHandler>("AudioHandler");
    r.Add<AudioPlaylistSequence>("AudioPlaylistSequence");
    r.Add<StopAudioSources>("StopAudioSources");
    r.Add<ClearAudioSource>("ClearAudioSource");

    // LocalizationHandler and SetLocalizationAudioclip work with Localization's language names,
    // while LocalizationSelector sets a locale code in LocaleSettings.
    r.Add<LocalizationHandler>("LocalizationHandler");
    r.Add<SetLocalizationAudioclip>("SetLocalizationAudioclip");
    r.Add<LocalizationSelector>("LocalizationSelector");
    r.Add<SetMainLanguage>("SetMainLanguage");

    r.Add<InternetChecker>("InternetChecker");
    r.Add<ToastMessage>("ToastMessage");
    r.Add<LinkWebsite>("LinkWebsite");
    r.Add<OpenOtherApp>("OpenOtherApp");
    r.Add<AllowScreenAutoRotate>("AllowScreenAutoRotate");
    r.Add<GooglePlayDataCollectionFix>("GooglePlayDataCollectionFix");

    r.Add<SeriesTitle>("SeriesTitle");
}
