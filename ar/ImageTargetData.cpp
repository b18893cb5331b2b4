/*
 * Looks up card records by target name and reads the shared table from a scene value. That value
 * may be empty, the name of a data asset, the path of a .json file in the assets folder, or the
 * table itself; each form ends in an immutable table behind a shared pointer.
 */
#include "ar/ImageTargetData.h"

#include <filesystem>

#include "app/DataAsset.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"

// The pointer leads into m_Items, so it is good only while the table is alive and unchanged.
const ImageTargetData::Item* ImageTargetData::Find(const std::string& imagetargetname) const {
    for (const auto& item : m_Items)
        if (item.imagetargetname == imagetargetname) return &item;
    return nullptr;
}

namespace {

// "ar/ImageTargetData.json": a file in the assets folder itself rather than in the resources.
bool ReadFromAssets(const std::string& name, ImageTargetTable& v, engine::LoadContext& ctx) {
    // Compared part by part: "ar/../x.json" is refused, but a file called "a..b.json" passes.
    std::filesystem::path relative(name);
    for (const auto& part : relative)
        if (part == "..") return ctx.Fail(ctx.Where() + ": a card table must stay inside the assets folder");
    // Joining an absolute path with `/` below would discard the assets folder altogether.
    if (relative.is_absolute())
        return ctx.Fail(ctx.Where() + ": a card table must stay inside the assets folder");
    const auto file = std::filesystem::path(engine::Paths::AssetsPath()) / relative;
    auto text = engine::ReadFile(file);
    if (!text) return ctx.Fail(ctx.Where() + ": cannot read the card table " + file.string());
    engine::JsonTextError broken;
    auto parsed = engine::ParseJsonText(*text, broken);
    if (!parsed)
        return ctx.Fail(ctx.Where() + ": the card table " + file.string() + ":" +
                        engine::DescribePosition(*text, broken.byte) +
                        " is not valid JSON: " + broken.reason);
    nlohmann::json json = std::move(*parsed);
    ImageTargetData table;
    // A context of its own makes the codec's errors name the table file; the message is then
    // passed to the caller's context.
    engine::LoadContext inner;
    inner.file = file.string();
    if (!engine::Codec<ImageTargetData>::Read(json, table, inner))
        return ctx.Fail(file.string() + ": " + inner.error);
    v = std::make_shared<const ImageTargetData>(std::move(table));
    return true;
}

}  // namespace

namespace engine {

bool Codec<ImageTargetTable>::Read(const Json& j, ImageTargetTable& v, LoadContext& ctx) {
    // Cleared first, so a failed read leaves no table from before. Null and the empty string are
    // valid and mean "no table".
    v.reset();
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return true;
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // The ending alone decides: "ar/Cards.json" is read from the assets folder, "Data/Cards"
        // is loaded as a data asset.
        if (name.ends_with(".json")) return ReadFromAssets(name, v, ctx);
        auto asset = LoadDataAsset<ImageTargetData>(name);
        if (!asset) return ctx.Fail(ctx.Where() + ": no card table \"" + j.get<std::string>() + "\"");
        v = std::make_shared<const ImageTargetData>(std::move(*asset));
        return true;
    }
    ImageTargetData table;
    if (!Codec<ImageTargetData>::Read(j, table, ctx)) return false;
    v = std::make_shared<const ImageTargetData>(std::move(table));
    return true;
}

// The source of the table is not remembered, so one read by name is written back inline, with all
// its items.
Json Codec<ImageTargetTable>::Write(const ImageTargetTable& v) {
    if (!v) return nullptr;
    return Codec<ImageTargetData>::Write(*v);
}

}  // namespace engine
