#pragma once
// Small helpers shared by the AR components.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace platform {
class DataSet;
class ImageTracker;
}  // namespace platform

namespace artools {

// The object and every descendant, inactive ones included.
void SetLayerRecursively(engine::SceneObject& root, int layer);
// Local position zero, rotation identity, scale one.
void ResetLocalTransform(engine::Transform& t);

// The datasets a scene's loader put into the tracker, which outlives the scene: they leave the tracker
// with the loader, so that datasets do not pile up over visits to the AR scene.
class OwnedDataSets {
  public:
    void Add(platform::DataSet* dataSet) { dataSets_.push_back(dataSet); }
    // Destroys those the tracker still holds (their cards go with the scene that made them).
    void DestroyAll(platform::ImageTracker& tracker);

  private:
    std::vector<platform::DataSet*> dataSets_;
};

inline constexpr int kHeldLayer = 11;
inline constexpr int kDefaultLayer = 0;

}  // namespace artools
