#pragma once
// What a renderer draws a mesh with: a colour ("_Color"), a main texture ("_MainTex"), lit or unlit,
// opaque or alpha-blended, and the shader keywords that are enabled. Materials are shared: every
// renderer that holds the same one changes with it, as when a fade sets its colour's alpha.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
  public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}

    // The shader properties by name: "_Color", "_EmissionColor" and "_MainTex"; others are ignored.
    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }
    // "_EMISSION": the emission colour is added to the lit colour.
    bool emissive() const { return emissive_; }

    std::string name;
    Color color;                           // "_Color"
    Color emissionColor{0, 0, 0, 1};       // "_EmissionColor", used while "_EMISSION" is enabled
    std::shared_ptr<Texture> mainTexture;  // "_MainTex"; none is plain white
    bool lit = true;                       // the directional light and the ambient light shade it
    bool blend = false;                    // alpha-blended, drawn after the opaque meshes
    bool doubleSided = false;

  private:
    std::vector<std::string> keywords_;
    bool emissive_ = false;
};

// A material set in a scene file: {"name": "Selected", "color": [1, 0.8, 0, 1], "lit": true,
// "keywords": ["_EMISSION"], "emissionColor": [...]}. Each field written in a file is a material of its own.
template <>
struct Codec<std::shared_ptr<Material>> {
    static bool Read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<Material>& v);
};

}  // namespace engine
