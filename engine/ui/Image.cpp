/*
 * Edits an image's keyword list and fill amount, and registers both with the schema as fields and
 * operations, next to the other fields.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {

void Image::EnableKeyword(std::string keyword) {
    // Enabling a keyword twice leaves one entry.
    if (!IsKeywordEnabled(keyword)) materialKeywords.push_back(std::move(keyword));
}

void Image::DisableKeyword(std::string keyword) {
    // Removes every copy, as a list assigned directly may hold duplicates.
    std::erase(materialKeywords, keyword);
}

bool Image::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(materialKeywords.begin(), materialKeywords.end(), keyword) != materialKeywords.end();
}

void Image::SetFillAmount(float amount) {
    fillAmount = Clamp01(amount);
}

void Image::Describe(Schema<Image>& s) {
    s.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount);
    s.field("raycastTarget", &Image::raycastTarget).field("materialKeywords", &Image::materialKeywords);
    s.op("EnableKeyword", &Image::EnableKeyword).op("DisableKeyword", &Image::DisableKeyword);
    s.op("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace engine
