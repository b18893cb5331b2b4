/*
 * Locates dataset files, reads them, and makes a scene object with an ImageTarget for each target
 * definition. Load and CreateTrackable both end in MakeTarget, which records the shared definition
 * beside a Ref to the component. The definition stays in entries_ when the scene object goes, so
 * the dataset still knows its targets after their objects are destroyed.
 */
#include "platform/tracking/DataSet.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/RuntimeImageSource.h"

namespace platform {

std::filesystem::path BuiltInDataSetFolder() {
    return std::filesystem::path(engine::Paths::StreamingAssetsPath()) / "Tracking";
}

std::vector<std::filesystem::path> ListBuiltInDataSetFiles() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    auto folder = BuiltInDataSetFolder();
    // A missing folder is an ordinary case and gives an empty list.
    if (!std::filesystem::is_directory(folder, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".xml") out.push_back(it->path());
    // Directory order is unspecified; sorting makes FindBuiltInDataSet pick the same file whenever
    // two sub-folders hold the same name.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::filesystem::path> FindBuiltInDataSet(const std::string& name) {
    // Checked before the name becomes part of a path, so one with a folder separator is refused
    // here.
    if (!IsValidTargetName(name)) return std::nullopt;
    auto direct = BuiltInDataSetFolder() / (name + ".xml");
    std::error_code ec;
    // A file directly in the folder wins, and saves walking the sub-folders.
    if (std::filesystem::is_regular_file(direct, ec)) return direct;
    for (auto& p : ListBuiltInDataSetFiles())
        if (p.filename() == name + ".xml") return p;
    return std::nullopt;
}

bool DataSet::Load(const std::string& pathOrName, StorageType storage) {
    // Only a load that succeeded blocks another; after a failed one, loaded_ is still false and
    // Load may be tried again.
    if (loaded_) {
        engine::Log::Errorf("Dataset '{}' is already loaded; a dataset loads once (asked to load {})", name_,
                            pathOrName);
        return false;
    }
    std::filesystem::path xml;
    if (storage == StorageType::BuiltIn) {
        auto found = FindBuiltInDataSet(pathOrName);
        if (!found) {
            engine::Log::Errorf("No built-in dataset '{}' in {}", pathOrName,
                                BuiltInDataSetFolder().string());
            return false;
        }
        xml = *found;
    } else {
        xml = pathOrName;
        // Refused rather than resolved against the working directory.
        if (!xml.is_absolute()) {
            engine::Log::Errorf("{}: not an absolute path; a dataset given by path needs one", pathOrName);
            return false;
        }
    }
    std::string error;
    auto contents = ReadDataSetPair(xml, error);
    if (!contents) {
        engine::Log::Error(error);
        return false;
    }
    // The dataset's state changes from here on, after the last early return, so a failed load
    // leaves it untouched.
    loaded_ = true;
    name_ = contents->name;
    path_ = xml.string();
    // Each definition is moved into a shared, constant object, leaving the elements of
    // contents->targets emptied.
    for (auto& t : contents->targets)
        MakeTarget(std::make_shared<const TargetDefinition>(std::move(t)), kNewTargetObjectName);
    return true;
}

ImageTarget* DataSet::CreateTrackable(const RuntimeImageSource& source, const std::string& objectName) {
    auto definition = source.definition();
    if (!definition) {
        engine::Log::Errorf("A run-time image source with no image cannot make the target '{}'", objectName);
        return nullptr;
    }
    // The search covers entries whose scene object is gone as well, so a name stays taken for the
    // life of the dataset.
    for (auto& e : entries_)
        if (e.definition->name == definition->name) {
            engine::Log::Errorf("Dataset '{}' already has a target named '{}'", name_, definition->name);
            return nullptr;
        }
    return MakeTarget(std::move(definition), objectName);
}

ImageTarget* DataSet::MakeTarget(std::shared_ptr<const TargetDefinition> definition,
                                 const std::string& objectName) {
    engine::SceneObject* o = engine_.CreateObject(objectName);
    auto* target = o->AddComponent<ImageTarget>();
    // Bind must come before the entry is stored, because the next line moves `definition` away.
    target->Bind(definition, name_);
    entries_.push_back({std::move(definition), engine::Ref<ImageTarget>(target)});
    return target;
}

std::vector<ImageTarget*> DataSet::targets() const {
    std::vector<ImageTarget*> out;
    for (auto& e : entries_)
        if (auto* t = e.target.get()) out.push_back(t);
    return out;
}

// Unlike targets(), this includes entries whose objects no longer exist, so the two lists can
// differ in length and must not be paired by index.
std::vector<std::shared_ptr<const TargetDefinition>> DataSet::definitions() const {
    std::vector<std::shared_ptr<const TargetDefinition>> out;
    for (auto& e : entries_) out.push_back(e.definition);
    return out;
}

}  // namespace platform
