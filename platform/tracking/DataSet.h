#pragma once
// A dataset of the image tracker: targets read from a dataset pair, or made from run-time images.
// Loading makes one scene object per target in the active scene, named "New Game Object" (the engine's
// default name, by which the app finds the objects a load has just made), carrying an ImageTarget.
// Datasets belong to the image tracker and outlive scenes; their targets' objects do not.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "platform/tracking/DataSetFile.h"

namespace engine {
class Engine;
}

namespace platform {

class ImageTarget;
class RuntimeImageSource;

enum class StorageType {
    Absolute,  // a full path to the ".xml"
    BuiltIn,   // a dataset name, looked up in the built-in dataset folder and its sub-folders
};

inline constexpr const char* kNewTargetObjectName = "New Game Object";

class DataSet {
  public:
    // Reads the pair and makes its targets' objects. False, with an error naming the file logged, when
    // the pair cannot be read; nothing is made then. A dataset loads once.
    bool Load(const std::string& pathOrName, StorageType storage = StorageType::Absolute);
    // A target from a run-time image; its object is named `objectName`. Null (logged) when the source
    // holds no image or its name is taken in this dataset.
    ImageTarget* CreateTrackable(const RuntimeImageSource& source, const std::string& objectName);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    bool isActive() const { return active_; }
    std::size_t targetCount() const { return entries_.size(); }
    // The targets whose objects still exist, in file order.
    std::vector<ImageTarget*> targets() const;
    std::vector<std::shared_ptr<const TargetDefinition>> definitions() const;

    DataSet(engine::Engine& engine, int id) : engine_(engine), id_(id) {}

  private:
    friend class ImageTracker;
    friend class TrackingController;
    ImageTarget* MakeTarget(std::shared_ptr<const TargetDefinition> definition,
                            const std::string& objectName);

    struct Entry {
        std::shared_ptr<const TargetDefinition> definition;
        engine::Ref<ImageTarget> target;
    };

    engine::Engine& engine_;
    int id_ = 0;
    std::string name_;
    std::string path_;
    bool loaded_ = false;
    bool active_ = false;
    std::vector<Entry> entries_;
};

// The built-in dataset folder: the streaming assets' "Tracking" folder.
std::filesystem::path BuiltInDataSetFolder();
// Every ".xml" in it and its sub-folders, sorted by path.
std::vector<std::filesystem::path> ListBuiltInDataSetFiles();
// "<name>.xml" in the folder or, failing that, the first in its sub-folders; nullopt when there is none
// or the name is not a plain dataset name.
std::optional<std::filesystem::path> FindBuiltInDataSet(const std::string& name);

}  // namespace platform
