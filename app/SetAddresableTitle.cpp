/*
 * Stores the chosen label under "CurrentProductName", which SeriesTitle reads for its heading.
 */
#include "app/SetAddresableTitle.h"

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"

void SetAddresableTitle::SetProductName(std::string productName) {
    engine().prefs().SetString(engine::PrefSpace::App, "CurrentProductName", productName);
}
