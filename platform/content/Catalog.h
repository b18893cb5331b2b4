#pragma once
// A content host's catalog ("catalog.json" at the host's address; the format is in docs/formats.md):
// the bundles (zip files) the host serves, with their byte size and SHA-256, and the addressed assets
// inside them, each with its kind, its path inside its bundle and the labels it carries.
//
// Parsing checks everything a later step would trip over: bundle names and files that are plain
// relative names, 64-digit checksums, assets that name a bundle of the catalog, dependency cycles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

enum class AssetKind { Template, AudioClip, Texture, Scene, VideoClip, Model };

std::string_view AssetKindName(AssetKind kind);  // "template", "audio", "texture", "scene", "video", "model"
std::optional<AssetKind> AssetKindFromName(std::string_view name);

struct CatalogBundle {
    std::string name;  // [A-Za-z0-9_.-]+, unique in the catalog
    std::string file;  // relative to the host address ("packs/qw_dinosaurs.zip")
    std::int64_t size = 0;
    std::string sha256;                     // 64 lower-case hex digits
    std::vector<std::string> dependencies;  // names of other bundles needed with this one
};

struct CatalogAsset {
    std::string address;
    AssetKind kind = AssetKind::Template;
    std::string bundle;  // name of the bundle that holds it
    std::string path;    // entry inside the zip
    std::vector<std::string> labels;
    double duration = 0;  // video clips: seconds (0: read from the file)
    std::string scene;    // scenes: the scene name it loads as ("" → the address)
};

class Catalog {
  public:
    // nullopt with `error` set ("<source>: ...") when the text is not a valid catalog.
    static std::optional<Catalog> Parse(std::string_view json, const std::string& source, std::string& error);

    const CatalogAsset* FindAsset(std::string_view address) const;
    const CatalogBundle* FindBundle(std::string_view name) const;
    // The bundles that the assets of `key` (a label, or an address) need, dependencies included, each
    // once, in catalog order. Empty when the key names nothing (`known` tells the two cases apart).
    std::vector<const CatalogBundle*> BundlesFor(std::string_view key, bool* known = nullptr) const;
    bool HasKey(std::string_view key) const;

    const std::vector<CatalogBundle>& bundles() const { return bundles_; }
    const std::vector<CatalogAsset>& assets() const { return assets_; }

  private:
    std::vector<CatalogBundle> bundles_;
    std::vector<CatalogAsset> assets_;
    std::unordered_map<std::string, std::size_t> bundleIndex_, assetIndex_;
    std::unordered_map<std::string, std::vector<std::size_t>> labelIndex_;  // label → asset indices
};

}  // namespace platform
