/*
 * Implements the helpers that set layers down an object tree, reset a transform and destroy
 * recorded datasets.
 */
#include "ar/ArSupport.h"

#include <algorithm>

#include "platform/tracking/ImageTracker.h"

namespace artools {

void SetLayerRecursively(engine::SceneObject& root, int layer) {
    root.SetLayer(layer);
    for (std::size_t i = 0; i < root.childCount(); ++i)
        if (auto* child = root.GetChild(i)) SetLayerRecursively(*child, layer);
}

void ResetLocalTransform(engine::Transform& t) {
    t.localPosition = {0, 0, 0};
    t.localRotation = {1, 0, 0, 0};
    t.localScale = {1, 1, 1};
}

void OwnedDataSets::DestroyAll(platform::ImageTracker& tracker) {
    // A copy of the tracker's list, so destroying datasets cannot disturb the search. A recorded
    // dataset missing from it is skipped: its pointer may no longer be valid.
    const std::vector<platform::DataSet*> held = tracker.GetDataSets();
    for (platform::DataSet* dataSet : dataSets_)
        if (std::find(held.begin(), held.end(), dataSet) != held.end())
            tracker.DestroyDataSet(dataSet, false);
    dataSets_.clear();
}

}  // namespace artools
