#pragma once
// Quitting from a menu button; and the mail-sharing holder, which only carries an editor note (sharing
// by mail works in desktop builds only) and does nothing at run time.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelExitApp : public engine::Component {
  public:
    void ExitApp() { engine().Quit(); }

    static void Describe(engine::Schema<ZelExitApp>& s) { s.op("ExitApp", &ZelExitApp::ExitApp); }
};

class ZelShareByMail : public engine::Component {
  public:
    static void Describe(engine::Schema<ZelShareByMail>&) {}
};

}  // namespace Zelvora
