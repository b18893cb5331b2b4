/*
 * Makes both localisation components known to the engine's registry under their names.
 */
#include "platform/localisation/Localisation.h"

#include "engine/reflect/Registry.h"

namespace platform {

void RegisterLocalisationComponents() {
    auto& r = engine::Registry::Instance();
    r.Add<Localize>("Localize");
    r.Add<SetLanguage>("SetLanguage");
}

}  // namespace platform
