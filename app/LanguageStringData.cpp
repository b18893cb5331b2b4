/*
 * Hands the path to LoadDataAsset, whose empty result passes through unchanged.
 */
#include "app/LanguageStringData.h"

#include "app/DataAsset.h"

std::optional<LanguageStringData> LanguageStringData::Load(std::string_view resourcePath) {
    return LoadDataAsset<LanguageStringData>(resourcePath);
}
