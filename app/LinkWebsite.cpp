/*
 * Sends web links to the platform launcher. setWebsitePref stores a choice under "Website", and a
 * later OpenWebsite reads it back and picks the matching page method. The maker's pages take their
 * addresses from Settings through OpenSetting, while CustomWeb passes its argument on unchanged.
 */
#include "app/LinkWebsite.h"

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "platform/launcher/Launcher.h"

namespace {

void OpenSetting(const char* key) {
    platform::Launcher::Instance().OpenUrl(engine::Settings::Instance().GetString(key));
}

}  // namespace

void LinkWebsite::setWebsitePref(std::string websiteName) {
    engine().prefs().SetString(engine::PrefSpace::App, "Website", websiteName);
}

void LinkWebsite::OpenWebsite() {
    const std::string website = engine().prefs().GetString(engine::PrefSpace::App, "Website");
    // The match is exact and case-sensitive: "Policy" opens the privacy page, but "policy" falls
    // through to CustomWeb and is handed over as an address.
    if (website == "Policy") {
        VeltranePrivacyPolicy();
    } else if (website == "Veltrane") {
        VeltraneWebsite();
    } else {
        engine::Log::Info("Custom Website Link");
        CustomWeb(website);
    }
}

void LinkWebsite::CustomWeb(std::string customWebLink) {
    platform::Launcher::Instance().OpenUrl(customWebLink);
}

void LinkWebsite::VeltranePrivacyPolicy() {
    OpenSetting("maker.privacyPolicyUrl");
}

void LinkWebsite::VeltraneWebsite() {
    OpenSetting("maker.websiteUrl");
}

void LinkWebsite::VeltraneStoreWebsite() {
    OpenSetting("maker.storeUrl");
}
