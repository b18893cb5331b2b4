// The physics world as the learning scenes use it: a tap's ray cast among 1,000 colliders (the grid
// floors, the periodic cube's cells) and a fixed step with 200 triggers in it (zones and sensors).
// Targets: a ray cast within 5 µs, a step within 0.5 ms.
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Boxes and spheres in a 10 x 10 x 10 block in front of a camera; the first `triggers` are triggers.
void Fill(Engine& e, int count, int triggers) {
    for (int i = 0; i < count; ++i) {
        SceneObject* o = e.CreateObject("C" + std::to_string(i));
        o->transform().localPosition = {float(i % 10) - 5.0f, float((i / 10) % 10) - 5.0f,
                                        10.0f + float(i / 100)};  // one on the axis
        Collider* c = nullptr;
        if (i % 2) {
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {0.6f, 0.6f, 0.6f};
            c = box;
        } else {
            auto* ball = o->AddComponent<SphereCollider>();
            ball->radius = 0.3f;
            c = ball;
        }
        c->isTrigger = i < triggers;
    }
}

void BM_RaycastAmong1000(benchmark::State& state) {
    Engine e;
    SceneObject* eye = e.CreateObject("Camera");
    auto* camera = eye->AddComponent<Camera>();
    Fill(e, 1000, 0);
    e.Frame();
    const Vec2 centre{e.screen().width / 2.0f, e.screen().height / 2.0f};
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::RaycastFromScreen(*camera, centre, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hits > 0;
}
BENCHMARK(BM_RaycastAmong1000);

void BM_FixedStepWith200Triggers(benchmark::State& state) {
    Engine e;
    Fill(e, 1000, 200);
    e.Frame();
    for (auto _ : state) Physics::SyncTriggers(e);
}
BENCHMARK(BM_FixedStepWith200Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
