/*
 * Turns the text of a content catalog into checked lists of bundles and assets, and answers
 * lookups by address, bundle name or label. Parse is the way in: it reads the bundles, then checks
 * their dependencies, then reads the assets, because each later step looks names up in the index
 * that the earlier one built. The lists hold the records and the indices map names to positions in
 * them, so a lookup hands out a pointer into the lists, good for as long as those lists live.
 * BundlesFor joins the indices to work out what a key needs.
 */
#include "platform/content/Catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/scene/JsonText.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"

namespace platform {
namespace {
using Json = nlohmann::json;

// A bundle name becomes part of a file name in the cache, so the characters allowed cannot form a
// path. "." and ".." would pass the character test and are refused by hand.
bool IsBundleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

// A bundle's file is appended to the host's address and an asset's path may be appended to a
// folder on disk, so both readings count: '?' and '#' would end the path part of a URL, and a NUL
// would cut a C string short. "packs//a.zip" is refused for its empty step.
bool IsFilePath(std::string_view path) {
    return engine::IsContainedRelativePath(path) && path.find('\\') == std::string_view::npos &&
           path.find('\0') == std::string_view::npos && path.find("//") == std::string_view::npos &&
           path.find('?') == std::string_view::npos && path.find('#') == std::string_view::npos;
}

// Lower-cases the digits, so that checksums compare as plain strings and name the same cache file
// whichever case the catalog used.
std::optional<std::string> Sha256Of(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    std::string text = v.get<std::string>();
    if (text.size() != 64) return std::nullopt;
    for (char& c : text) {
        // The cast matters: isxdigit and tolower are undefined for a negative char, which a byte
        // of non-ASCII text is where char is signed.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A missing list is fine and leaves `out` as it was; false means that the value is there but is
// not a list of texts. Entries read before a bad one stay in `out`, so the caller has to drop the
// record on false.
bool StringList(const Json& parent, const char* name, std::vector<std::string>& out) {
    auto it = parent.find(name);
    if (it == parent.end()) return true;
    if (!it->is_array()) return false;
    for (const auto& v : *it) {
        if (!v.is_string()) return false;
        out.push_back(v.get<std::string>());
    }
    return true;
}

// A missing field and one of another type both come back as "", so required fields are refused by
// the check that follows, and an optional one counts as not given.
std::string Text(const Json& parent, const char* name) {
    auto it = parent.find(name);
    return it != parent.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Template:
            return "template";
        case AssetKind::AudioClip:
            return "audio";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::Scene:
            return "scene";
        case AssetKind::VideoClip:
            return "video";
        case AssetKind::Model:
            return "model";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler that
    // warns about it can point out a new kind without a name.
    return "unknown";
}

// Searches through AssetKindName, so the two directions cannot disagree. The list is written out,
// though: a new kind left out here would have a name and still not be recognised in a catalog.
std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    for (AssetKind k : {AssetKind::Template, AssetKind::AudioClip, AssetKind::Texture, AssetKind::Scene,
                        AssetKind::VideoClip, AssetKind::Model})
        if (AssetKindName(k) == name) return k;
    return std::nullopt;
}

// Stops at the first problem and describes it in `error`. The half-built catalog is dropped then,
// so the caller gets a whole one or none.
std::optional<Catalog> Catalog::Parse(std::string_view text, const std::string& source, std::string& error) {
    engine::JsonTextError broken;
    auto parsed = engine::ParseJsonText(text, broken, /*allowComments=*/true);
    if (!parsed) {
        error = fmt::format("{}:{}: not a JSON object: {}", source,
                            engine::DescribePosition(text, broken.byte), broken.reason);
        return std::nullopt;
    }
    Json doc = std::move(*parsed);
    if (!doc.is_object()) {
        error = fmt::format("{}: not a JSON object", source);
        return std::nullopt;
    }
    if (Text(doc, "format") != "quorrel-catalog") {
        error = fmt::format("{}: \"format\" must be \"quorrel-catalog\"", source);
        return std::nullopt;
    }
    // The type is tested first, because get<int> would cut 1.5 down to 1 and let it pass.
    if (auto v = doc.find("version"); v == doc.end() || !v->is_number_integer() || v->get<int>() != 1) {
        error = fmt::format("{}: only catalog version 1 is understood", source);
        return std::nullopt;
    }
    auto bundles = doc.find("bundles");
    auto assets = doc.find("assets");
    if (bundles == doc.end() || !bundles->is_array() || assets == doc.end() || !assets->is_array()) {
        error = fmt::format("{}: \"bundles\" and \"assets\" must be lists", source);
        return std::nullopt;
    }

    Catalog catalog;
    catalog.bundles_.reserve(bundles->size());
    for (std::size_t i = 0; i < bundles->size(); ++i) {
        const Json& b = (*bundles)[i];
        // Fills `error` and returns nullopt, so that a check can return it directly. `i` counts
        // from 0: the first bundle is reported as "bundle 0".
        auto where = [&](std::string_view what) {
            error = fmt::format("{}: bundle {}: {}", source, i, what);
            return std::nullopt;
        };
        if (!b.is_object()) return where("not an object");
        CatalogBundle bundle;
        bundle.name = Text(b, "name");
        bundle.file = Text(b, "file");
        if (!IsBundleName(bundle.name)) return where("\"name\" must be letters, digits, '_', '-' or '.'");
        if (!IsFilePath(bundle.file)) return where("\"file\" must be a plain relative path");
        auto size = b.find("size");
        if (size == b.end() || !size->is_number_integer() || size->get<std::int64_t>() < 0)
            return where("\"size\" must be a whole number of bytes");
        bundle.size = size->get<std::int64_t>();
        // Asks contains first, because operator[] on a const Json must not be given a missing key.
        auto sha = b.contains("sha256") ? Sha256Of(b["sha256"]) : std::nullopt;
        if (!sha) return where("\"sha256\" must be 64 hex digits");
        bundle.sha256 = *sha;
        if (!StringList(b, "dependencies", bundle.dependencies))
            return where("\"dependencies\" must be names");
        // Tested before the insert: overwriting the index entry would leave the earlier bundle in
        // the list but out of reach by name.
        if (catalog.bundleIndex_.count(bundle.name)) return where("its name is used twice");
        catalog.bundleIndex_[bundle.name] = catalog.bundles_.size();
        catalog.bundles_.push_back(std::move(bundle));
    }
    // Waits until the bundles are all read, so a bundle may depend on one listed after it.
    for (const auto& bundle : catalog.bundles_)
        for (const auto& dep : bundle.dependencies)
            if (!catalog.bundleIndex_.count(dep)) {
                error = fmt::format("{}: bundle {} depends on {}, which is not in the catalog", source,
                                    bundle.name, dep);
                return std::nullopt;
            }

    catalog.assets_.reserve(assets->size());
    for (std::size_t i = 0; i < assets->size(); ++i) {
        const Json& a = (*assets)[i];
        auto where = [&](std::string_view what) {
            error = fmt::format("{}: asset {}: {}", source, i, what);
            return std::nullopt;
        };
        if (!a.is_object()) return where("not an object");
        CatalogAsset asset;
        asset.address = Text(a, "address");
        if (asset.address.empty()) return where("\"address\" is missing");
        auto kind = AssetKindFromName(Text(a, "kind"));
        if (!kind) return where("\"kind\" must be template, audio, texture, scene or video");
        asset.kind = *kind;
        asset.bundle = Text(a, "bundle");
        if (!catalog.bundleIndex_.count(asset.bundle))
            return where("\"bundle\" names no bundle of the catalog");
        asset.path = Text(a, "path");
        if (!IsFilePath(asset.path)) return where("\"path\" must be a plain relative path inside the bundle");
        if (!StringList(a, "labels", asset.labels)) return where("\"labels\" must be texts");
        // Whole and fractional seconds are both accepted; without the field the duration stays 0.
        if (auto d = a.find("duration"); d != a.end()) {
            if (!d->is_number() || d->get<double>() < 0) return where("\"duration\" must be seconds");
            asset.duration = d->get<double>();
        }
        asset.scene = Text(a, "scene");
        if (catalog.assetIndex_.count(asset.address)) return where("its address is used twice");
        std::size_t index = catalog.assets_.size();
        catalog.assetIndex_[asset.address] = index;
        for (const auto& label : asset.labels) {
            auto& list = catalog.labelIndex_[label];
            // Enters an asset once per label even if it repeats the label. Assets come in rising
            // order, so its own index can only be at the back: asset 3 with labels "a", "a" finds
            // 3 there the second time and skips it.
            if (list.empty() || list.back() != index) list.push_back(index);
        }
        catalog.assets_.push_back(std::move(asset));
    }
    return catalog;
}

// The map is keyed by std::string, so the view is copied for the lookup.
const CatalogAsset* Catalog::FindAsset(std::string_view address) const {
    auto it = assetIndex_.find(std::string(address));
    return it == assetIndex_.end() ? nullptr : &assets_[it->second];
}

const CatalogBundle* Catalog::FindBundle(std::string_view name) const {
    auto it = bundleIndex_.find(std::string(name));
    return it == bundleIndex_.end() ? nullptr : &bundles_[it->second];
}

// A key is an address or a label; the name of a bundle is not one.
bool Catalog::HasKey(std::string_view key) const {
    std::string k(key);
    return assetIndex_.count(k) || labelIndex_.count(k);
}

// Marks bundles by position and collects them by walking the list, which gives catalog order
// whatever order they were found in. A key that is both a label and an address gets the bundles of
// both. For an asset in bundle 2 that depends on bundle 0, 2 is marked and popped, then 0 is
// marked, and the result is 0, 2.
std::vector<const CatalogBundle*> Catalog::BundlesFor(std::string_view key, bool* known) const {
    std::string k(key);
    std::vector<char> wanted(bundles_.size(), 0);
    std::vector<std::size_t> stack;
    // The mark is set on pushing, not on popping, so a bundle enters the stack at most once.
    auto want = [&](const std::string& name) {
        auto it = bundleIndex_.find(name);
        if (it != bundleIndex_.end() && !wanted[it->second]) {
            wanted[it->second] = 1;
            stack.push_back(it->second);
        }
    };
    bool found = false;
    if (auto it = labelIndex_.find(k); it != labelIndex_.end()) {
        found = true;
        for (std::size_t a : it->second) want(assets_[a].bundle);
    }
    if (auto it = assetIndex_.find(k); it != assetIndex_.end()) {
        found = true;
        want(assets_[it->second].bundle);
    }
    // Dependencies, transitively; a cycle ends where a bundle is already wanted.
    while (!stack.empty()) {
        std::size_t b = stack.back();
        stack.pop_back();
        for (const auto& dep : bundles_[b].dependencies) want(dep);
    }
    if (known) *known = found;
    std::vector<const CatalogBundle*> out;
    for (std::size_t i = 0; i < bundles_.size(); ++i)
        if (wanted[i]) out.push_back(&bundles_[i]);
    return out;
}

}  // namespace platform
