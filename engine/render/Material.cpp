/*
 * Gives access to a material's colours and texture by shader property name, keeps its enabled
 * keywords, and converts materials to and from JSON. The keywords form a list without duplicates,
 * and a separate flag mirrors "_EMISSION" so that emissive() needs no string search. Both change
 * together in EnableKeyword and DisableKeyword, which is why the JSON reader also goes through
 * EnableKeyword.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

void Material::SetColor(std::string_view property, const Color& value) {
    if (property == "_Color")
        color = value;
    else if (property == "_EmissionColor")
        emissionColor = value;
}

// An unknown name gives black with alpha 0 rather than an error.
Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color;
    if (property == "_EmissionColor") return emissionColor;
    return Color{0, 0, 0, 0};
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    // A null texture is accepted and takes the current one away.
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

// JSON null is valid and gives a null pointer. A missing key keeps the Material default, and v is
// filled only at the end, so a failed read leaves it null.
bool Codec<std::shared_ptr<Material>>::Read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return true;
    if (!j.is_object()) return ctx.Fail(ctx.Where() + ": expected a material object, found " + JsonKind(j));
    auto m = std::make_shared<Material>();
    if (auto it = j.find("name"); it != j.end() && !Codec<std::string>::Read(*it, m->name, ctx)) return false;
    if (auto it = j.find("color"); it != j.end() && !Codec<Color>::Read(*it, m->color, ctx)) return false;
    if (auto it = j.find("emissionColor"); it != j.end() && !Codec<Color>::Read(*it, m->emissionColor, ctx))
        return false;
    if (auto it = j.find("lit"); it != j.end() && !Codec<bool>::Read(*it, m->lit, ctx)) return false;
    if (auto it = j.find("keywords"); it != j.end()) {
        std::vector<std::string> words;
        if (!Codec<std::vector<std::string>>::Read(*it, words, ctx)) return false;
        for (auto& w : words) m->EnableKeyword(w);
    }
    v = std::move(m);
    return true;
}

// The texture, blend and doubleSided are not part of the JSON.
Json Codec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v) {
    if (!v) return nullptr;
    return Json{{"name", v->name},
                {"color", Codec<Color>::Write(v->color)},
                {"emissionColor", Codec<Color>::Write(v->emissionColor)},
                {"lit", v->lit},
                {"keywords", v->keywords()}};
}

}  // namespace engine
