#include "ar/ArSupport.h"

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

}  // namespace artools
