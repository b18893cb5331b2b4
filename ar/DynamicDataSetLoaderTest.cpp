/*
 * Loads dataset files in two halves that may finish in either order. The tracking start clears the
 * active datasets and begins a routine that polls a flag, while InitializeAsync scans the folder,
 * fills the name and path lists and raises that flag. LoadDataSet then works through the path list
 * and records what it creates in dataSets_, so that OnDestroy can give it back to the tracker.
 */
#include "ar/DynamicDataSetLoaderTest.h"

#include <algorithm>
#include <filesystem>

#include "ar/ArSupport.h"
#include "ar/ImageTargetLoader.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "platform/tracking/TrackingController.h"

namespace fs = std::filesystem;
using platform::TrackingController;

void DynamicDataSetLoaderTest::Describe(engine::Schema<DynamicDataSetLoaderTest>& s) {
    s.field("dataSetFileNames", &DynamicDataSetLoaderTest::dataSetFileNames);
    s.field("dataSetFilePaths", &DynamicDataSetLoaderTest::dataSetFilePaths);
    s.field("enableLoadDataset", &DynamicDataSetLoaderTest::enableLoadDataset);
    s.op("InitializeAsync", &DynamicDataSetLoaderTest::InitializeAsync);
    s.op("LoadDataSet", &DynamicDataSetLoaderTest::LoadDataSet);
}

void DynamicDataSetLoaderTest::Awake() {
    instance = this;
}

void DynamicDataSetLoaderTest::Start() {
    startedId_ = TrackingController::Of(engine()).onStarted.Add([this] { OnARStarted(); }, *this);
}

// Find may return null here, and then there is no tracker left to unsubscribe from or to destroy
// datasets with.
void DynamicDataSetLoaderTest::OnDestroy() {
    if (auto* ar = TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        dataSets_.DestroyAll(ar->imageTracker());
    }
    // Another loader may have taken over `instance` in its own Awake; only the current holder
    // clears it.
    if (instance.get() == this) instance.Reset();
}

void DynamicDataSetLoaderTest::ResetTransform(engine::Transform& t) {
    artools::ResetLocalTransform(t);
}

void DynamicDataSetLoaderTest::OnARStarted() {
    auto& tracker = TrackingController::Of(engine()).imageTracker();
    for (auto* dataSet : tracker.GetActiveDataSets()) tracker.DeactivateDataSet(dataSet);
    StartRoutine(WaitThenLoad());
}

// Looks at the flag about ten times a second, and not at all if it is already set. The result of
// LoadDataSet is dropped, so a failure shows only in the log.
engine::Routine DynamicDataSetLoaderTest::WaitThenLoad() {
    while (!enableLoadDataset) co_await engine::RealSeconds{0.1f};
    LoadDataSet();
}

void DynamicDataSetLoaderTest::InitializeAsync(std::string dataset_id) {
    const fs::path folder = engine::Paths::PersistentDataPath() + "/content/datasets/";
    std::vector<fs::path> entries;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    for (auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the load order repeatable, and with
    // it the choice between files that share a name.
    std::sort(entries.begin(), entries.end());
    engine::Log::Info(std::to_string(entries.size()));
    for (const auto& path : entries) {
        const std::string text = path.string();
        if (text.find(".xml") == std::string::npos) continue;
        const std::string name = DatasetNameOf(text);
        // Names are compared after both extensions are cut, so of "a.1.xml" and "a.2.xml" only the
        // first is kept, as "a". This also lets a second call add nothing twice.
        if (std::find(dataSetFileNames.begin(), dataSetFileNames.end(), name) != dataSetFileNames.end())
            continue;
        // The id only has to occur somewhere in the name.
        if (name.find(dataset_id) == std::string::npos) continue;
        dataSetFileNames.push_back(name);
        dataSetFilePaths.push_back(text);
    }
    if (dataSetFileNames.empty())
        engine::Log::Error("Error loading datasets, set not found");
    else
        engine::Log::Info("Sets found: " + std::to_string(dataSetFileNames.size()));
    // Raised even when nothing was found: it means the scan is over, and LoadDataSet then runs
    // over whatever the list holds.
    enableLoadDataset = true;
}

// Stops at the first path that is missing or does not load. With three paths and a bad second one,
// the first stays active and the third is not tried. An empty list counts as success.
bool DynamicDataSetLoaderTest::LoadDataSet() {
    engine::Log::Info("Loading datasets...");
    auto& tracker = TrackingController::Of(engine()).imageTracker();
    for (const auto& path : dataSetFilePaths) {
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            engine::Log::Error("Data set " + path + " does not exist.");
            return false;
        }
        platform::DataSet* dataSet = tracker.CreateDataSet();
        dataSets_.Add(dataSet);
        if (!dataSet->Load(path, platform::StorageType::Absolute)) {
            engine::Log::Error("Failed to load data set " + path + ".");
            tracker.DestroyDataSet(dataSet, false);
            return false;
        }
        tracker.ActivateDataSet(dataSet);
        engine::Log::Info(path + " activated.");
    }
    return true;
}
