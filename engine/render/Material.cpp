#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

void Material::SetColor(std::string_view property, const Color& value) {
    if (property == "_Color")
        color = value;
    else if (property == "_EmissionColor")
        emissionColor = value;
}

Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color;
    if (property == "_EmissionColor") return emissionColor;
    return Color{0, 0, 0, 0};
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    if (property == "_MainTex") mainTexture = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    return property == "_MainTex" ? mainTexture : nullptr;
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
    if (keyword == "_EMISSION") emissive_ = true;
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
    if (keyword == "_EMISSION") emissive_ = false;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
