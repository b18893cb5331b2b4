/*
 * Reads object records and model templates from the built-in resources and shares them through two
 * caches keyed by resource path. A record names its template by path, and the template is read
 * only when LoadPrefab asks for it. The codec lets scene data refer to a record by path, which
 * goes through the cache, or spell it out in place. Callers get shared pointers to const data, so
 * one record can serve several cards.
 */
#include "ar/ModelScriptableObject.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/DataAsset.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"

namespace fs = std::filesystem;

void ModelScriptableObject::Describe(engine::Schema<ModelScriptableObject>& s) {
    s.field("trackableName", &ModelScriptableObject::trackableName);
    s.field("objectName", &ModelScriptableObject::objectName);
    s.field("objectCategory", &ModelScriptableObject::objectCategory);
    s.field("modelViewMode", &ModelScriptableObject::modelViewMode);
    s.field("isScaling", &ModelScriptableObject::isScaling);
    s.field("isRotating", &ModelScriptableObject::isRotating);
    s.field("objectPrefab", &ModelScriptableObject::objectPrefab);
    s.field("objectSound", &ModelScriptableObject::objectSound);
    s.field("objectNameClip", &ModelScriptableObject::objectNameClip);
    s.field("InfoObject", &ModelScriptableObject::InfoObject);
}

std::shared_ptr<const engine::SceneDocument> ModelScriptableObject::LoadPrefab() const {
    // An empty path gives null without a log line here; PlaceModel writes the warning.
    if (objectPrefab.empty()) return nullptr;
    return LoadTemplateResource(objectPrefab);
}

namespace {
// Records and templates never change while the app runs; a failed read is remembered as null so a
// broken file is reported once.
std::map<std::string, ModelRecord, std::less<>>& RecordCache() {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // string for each lookup.
    static std::map<std::string, ModelRecord, std::less<>> cache;
    return cache;
}
std::map<std::string, std::shared_ptr<const engine::SceneDocument>, std::less<>>& TemplateCache() {
    static std::map<std::string, std::shared_ptr<const engine::SceneDocument>, std::less<>> cache;
    return cache;
}
}  // namespace

// Records and templates that callers still hold stay valid, since they share ownership. The next
// lookup reads the file again and yields a separate object.
void ClearModelRecordCache() {
    RecordCache().clear();
    TemplateCache().clear();
}

ModelRecord LoadModelRecord(std::string_view resourcePath) {
    auto& cache = RecordCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    ModelRecord record;
    if (auto asset = LoadDataAsset<ModelScriptableObject>(resourcePath))
        record = std::make_shared<const ModelScriptableObject>(std::move(*asset));
    // Stored even when null, so a later request for a broken path returns null without touching
    // the file.
    cache.emplace(std::string(resourcePath), record);
    return record;
}

std::vector<ModelRecord> LoadModelRecords(std::string_view resourceFolder) {
    std::vector<ModelRecord> out;
    fs::path folder = fs::path(engine::Paths::ResourcesPath()) / std::string(resourceFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        engine::Log::Errorf("No object records in the resource folder \"{}\"", resourceFolder);
        return out;
    }
    std::vector<std::string> names;
    // Subfolders are not searched. Templates share the .json extension: the stem of
    // "Sun.template.json" is "Sun.template", which is skipped, while "Sun.json" gives "Sun".
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            !entry.path().stem().string().ends_with(".template"))
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified. Sorting makes the result repeatable, which counts where
    // several records match one target and the last one is used.
    std::sort(names.begin(), names.end());
    // Each file is requested by the same path a scene would use, such as the folder plus "/Sun",
    // so both ways share one cache entry. Unreadable records are left out, and the result holds no
    // nulls.
    for (auto& name : names)
        if (auto record = LoadModelRecord(std::string(resourceFolder) + "/" + name)) out.push_back(record);
    return out;
}

std::shared_ptr<const engine::SceneDocument> LoadTemplateResource(std::string_view resourcePath) {
    auto& cache = TemplateCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    std::shared_ptr<const engine::SceneDocument> doc;
    if (auto file = engine::Resources::Find(resourcePath, {".template.json"})) {
        std::string error;
        if (auto read = engine::ReadSceneDocument(file->string(), error))
            doc = std::make_shared<const engine::SceneDocument>(std::move(*read));
        else
            engine::Log::Errorf("Template \"{}\": {}", resourcePath, error);
    } else {
        engine::Log::Errorf("Template \"{}\" not found in the resources", resourcePath);
    }
    // A failed read is stored too, so each path is reported once until the cache is cleared.
    cache.emplace(std::string(resourcePath), doc);
    return doc;
}

namespace engine {

bool Codec<ModelRecord>::Read(const Json& j, ModelRecord& v, LoadContext& ctx) {
    // Cleared first, so a failed read does not leave the previous record in place.
    v.reset();
    // Null and the empty string both mean no record and count as success; a path that cannot be
    // loaded is an error.
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return true;
    if (j.is_string()) {
        v = LoadModelRecord(j.get<std::string>());
        if (!v) return ctx.Fail(ctx.Where() + ": no object record \"" + j.get<std::string>() + "\"");
        return true;
    }
    // Any other value is read as a record written in place. It belongs to this field alone and
    // does not enter the cache.
    ModelScriptableObject inline_;
    if (!Codec<ModelScriptableObject>::Read(j, inline_, ctx)) return false;
    v = std::make_shared<const ModelScriptableObject>(std::move(inline_));
    return true;
}

Json Codec<ModelRecord>::Write(const ModelRecord& v) {
    if (!v) return nullptr;
    // A record does not know its resource path, so one that was read by path is written out in
    // full.
    return Codec<ModelScriptableObject>::Write(*v);
}

}  // namespace engine
