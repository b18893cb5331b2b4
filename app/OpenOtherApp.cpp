#include "app/OpenOtherApp.h"

#include "platform/launcher/Launcher.h"

void OpenOtherApp::OpenApp(std::string packageName) {
    // The launcher falls back to the store's details page ("id" = the package, then "&hl=en").
    platform::Launcher::Instance().OpenApp(packageName);
}

void OpenOtherApp::OpenIOSApp(std::string appName) {
    platform::Launcher::Instance().OpenUrl(appName);
}
