/*
 * Owns the datasets and keeps the flags for which are active and whether the tracker runs. Callers
 * get plain pointers from CreateDataSet and hand them back to activate, deactivate or destroy a
 * dataset; each of those calls first checks that the tracker holds it, and otherwise logs an error
 * and returns false.
 */
#include "platform/tracking/ImageTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/tracking/ImageTarget.h"

namespace platform {

DataSet* ImageTracker::CreateDataSet() {
    dataSets_.push_back(std::make_unique<DataSet>(engine_, nextId_++));
    return dataSets_.back().get();
}

// Compares addresses only, so an unknown pointer is never dereferenced; null gives false.
bool ImageTracker::Owns(const DataSet* dataSet) const {
    return dataSet &&
           std::any_of(dataSets_.begin(), dataSets_.end(), [&](auto& d) { return d.get() == dataSet; });
}

bool ImageTracker::DestroyDataSet(DataSet* dataSet, bool destroyTargets) {
    if (!Owns(dataSet)) {
        engine::Log::Error("The image tracker was asked to destroy a dataset it does not hold");
        return false;
    }
    // Must come before the erase, which frees the dataset whose target list is read here.
    if (destroyTargets)
        for (auto* t : dataSet->targets()) engine_.Destroy(&t->object());
    std::erase_if(dataSets_, [&](auto& d) { return d.get() == dataSet; });
    return true;
}

bool ImageTracker::ActivateDataSet(DataSet* dataSet) {
    if (!Owns(dataSet)) {
        engine::Log::Error("The image tracker was asked to activate a dataset it does not hold");
        return false;
    }
    // Targets must be loaded before activation. Other active datasets stay active.
    if (dataSet->targetCount() == 0) {
        engine::Log::Errorf("Dataset '{}' has no targets and cannot be activated", dataSet->name());
        return false;
    }
    dataSet->active_ = true;
    return true;
}

bool ImageTracker::DeactivateDataSet(DataSet* dataSet) {
    if (!Owns(dataSet)) {
        engine::Log::Error("The image tracker was asked to deactivate a dataset it does not hold");
        return false;
    }
    dataSet->active_ = false;
    return true;
}

std::vector<DataSet*> ImageTracker::GetActiveDataSets() const {
    std::vector<DataSet*> out;
    for (auto& d : dataSets_)
        if (d->active_) out.push_back(d.get());
    return out;
}

std::vector<DataSet*> ImageTracker::GetDataSets() const {
    std::vector<DataSet*> out;
    for (auto& d : dataSets_) out.push_back(d.get());
    return out;
}

bool ImageTracker::Start() {
    // Changes this flag alone; the datasets keep their active state.
    running_ = true;
    return true;
}

void ImageTracker::Stop() {
    running_ = false;
}

}  // namespace platform
