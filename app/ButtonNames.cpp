/*
 * Copies titleName into bName and stores it in the app preferences on every call.
 */
#include "app/ButtonNames.h"

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"

std::string ButtonNames::BN() {
    bName = titleName;
    engine().prefs().SetString(engine::PrefSpace::App, "buttonName", titleName);
    return bName;
}
