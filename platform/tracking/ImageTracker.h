#pragma once
// The image tracker: owns the datasets, and looks for the targets of the active ones while it runs.
// Datasets may be activated and deactivated while it runs. A stopped tracker sees nothing: its targets
// go to no pose at the next processed frame.
#include <memory>
#include <vector>

#include "platform/tracking/DataSet.h"
#include "platform/tracking/RuntimeImageSource.h"

namespace engine {
class Engine;
}

namespace platform {

class ImageTracker {
  public:
    // A new empty dataset, owned by the tracker until DestroyDataSet.
    DataSet* CreateDataSet();
    // Deactivates and forgets it (the pointer is invalid after); with `destroyTargets` its targets'
    // objects are destroyed too. False for a dataset this tracker does not own.
    bool DestroyDataSet(DataSet* dataSet, bool destroyTargets);
    // False (logged) for a dataset this tracker does not own or one with no targets.
    bool ActivateDataSet(DataSet* dataSet);
    bool DeactivateDataSet(DataSet* dataSet);
    std::vector<DataSet*> GetActiveDataSets() const;
    std::vector<DataSet*> GetDataSets() const;

    bool Start();
    void Stop();
    bool isActive() const { return running_; }

    RuntimeImageSource CreateRuntimeImageSource() const { return {}; }

    explicit ImageTracker(engine::Engine& engine) : engine_(engine) {}

  private:
    bool Owns(const DataSet* dataSet) const;

    engine::Engine& engine_;
    std::vector<std::unique_ptr<DataSet>> dataSets_;
    int nextId_ = 1;
    bool running_ = false;
};

// Device-pose tracking: needed for targets to stay extended-tracked once out of view.
class PositionalDeviceTracker {
  public:
    bool Start() {
        running_ = true;
        return true;
    }
    void Stop() { running_ = false; }
    bool isActive() const { return running_; }

  private:
    bool running_ = false;
};

}  // namespace platform
