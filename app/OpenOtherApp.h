#pragma once
// Starts another of the maker's apps, or opens its store page when it is not installed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

class OpenOtherApp : public engine::Component {
  public:
    void OpenApp(std::string packageName);
    // On systems where apps are reached by address.
    void OpenIOSApp(std::string appName);

    static void Describe(engine::Schema<OpenOtherApp>& s) {
        s.field("buttonOpenOtherApp", &OpenOtherApp::buttonOpenOtherApp);
        s.op("OpenApp", &OpenOtherApp::OpenApp).op("OpenIOSApp", &OpenOtherApp::OpenIOSApp);
    }

    engine::Ref<engine::SceneObject> buttonOpenOtherApp;
};
