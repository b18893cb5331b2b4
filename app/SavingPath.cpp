/*
 * Builds the recordings folder path, shares it class-wide and ensures the folder exists.
 */
#include "app/SavingPath.h"

#include "engine/storage/Paths.h"

void SavingPath::Awake() {
    // "cat" gives ".../Recordings/cat"; an empty value leaves ".../Recordings".
    if (!customPath.empty()) customPath = "/" + customPath;
    filePath = engine::Paths::PersistentDataPath() + "/Recordings" + customPath;
    engine::Paths::EnsureFolder(filePath);
}
