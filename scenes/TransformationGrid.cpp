/*
 * Builds the whole grid once, in Awake, by cloning one object in three nested loops; nothing is
 * kept for later, so changing gridResolution afterwards has no effect.
 */
#include "scenes/TransformationGrid.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneFile.h"

void TransformationGrid::Describe(engine::Schema<TransformationGrid>& s) {
    s.field("prefab", &TransformationGrid::prefab)
        .field("gridResolution", &TransformationGrid::gridResolution);
}

void TransformationGrid::Awake() {
    engine::SceneObject* point = prefab.get();
    if (!point || gridResolution <= 0) {
        engine::Log::Warningf(
            "<color=yellow>TransformationGrid on {}: no point to copy or no resolution</color>",
            object().Path());
        return;
    }
    const int n = gridResolution;
    // Half the grid's width, divided as float to keep the half: for n = 10 it is 4.5 and positions
    // run from -4.5 to 4.5, while a single point sits at 0.
    const float h = float(n - 1) / 2.0f;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                engine::SceneObject* p = engine::CloneObject(*point, &object());
                // A failed copy ends the build, and the points already made stay.
                if (!p) return;
                p->SetName("Point " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
                p->transform().localPosition = {float(x) - h, float(y) - h, float(z) - h};
                p->SetActive(true);
                if (auto* r = p->GetComponent<engine::MeshRenderer>())
                    r->color = {float(x) / float(n), float(y) / float(n), float(z) / float(n), 1};
            }
}
