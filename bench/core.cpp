// Hot paths of the engine core: per-frame dispatch, routine resumes, scene instantiation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

using namespace engine;

// Counts heap allocations so a benchmark can report allocations per frame. Not inlined: g++ would
// otherwise see a free() of memory from operator new and warn of a mismatch.
static std::atomic<long> g_allocations{0};
// Replaces the global operator new for the whole benchmark binary, so allocations inside the
// engine and the standard library are counted along with those made here. The default array form
// ends up here too. Direct malloc calls are not counted.
__attribute__((noinline)) void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }  // NOLINT: pairs with the malloc above
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Spinner : Component {
    float angle = 0;
    float speed = 1;
    void Update() override { angle += speed * 0.016f; }
    static void Describe(Schema<Spinner>& s) { s.field("angle", &Spinner::angle).field("speed", &Spinner::speed); }
};

struct Label : Component {
    std::string text;
    int size = 12;
    static void Describe(Schema<Label>& s) { s.field("text", &Label::text).field("size", &Label::size); }
};

// In the generated scenes each link names "obj0", so building them also involves a reference
// between objects.
struct Marker : Component {
    bool on = false;
    Ref<SceneObject> link;
    static void Describe(Schema<Marker>& s) { s.field("on", &Marker::on).field("link", &Marker::link); }
};

struct Waiter : Component {
    // Never finishes by itself: it suspends once per pass, which leaves the resume as nearly its
    // whole cost.
    Routine Loop() {
        for (;;) co_await NextFrame{};
    }
};

void UpdateDispatch(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) e.CreateObject("o")->AddComponent<Spinner>();
    // These frames run before the allocation count is read, so one-time work after creating the
    // objects stays out of both the timing and allocs_per_frame.
    e.Frame();
    e.Frame();
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        e.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
    // A rate divides the value by the measured time, and kInvert turns that into time per update,
    // in seconds. With 10000 objects, a 50 µs frame gives 5e-9, shown with an "n" suffix.
    state.counters["ns_per_update"] = benchmark::Counter(double(frames) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void RoutineResumes(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    auto* o = e.CreateObject("o");
    for (int i = 0; i < n; ++i) {
        auto* w = o->AddComponent<Waiter>();
        // The component that owns the routine also starts it, and all the waiters sit on one
        // object, so the object count stays out of the result.
        w->StartRoutine(w->Loop());
    }
    e.Frame();
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        e.Frame();
        ++frames;
    }
    // Counts one resume per routine per frame: 100000 routines at 1 ms a frame come to 100 million
    // per second.
    state.counters["resumes_per_s"] = benchmark::Counter(double(frames) * n, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
}
BENCHMARK(RoutineResumes)->Arg(100000)->Unit(benchmark::kMillisecond);

// Destroying a tree whose components each run a routine: the cost per component stays flat as their
// number grows (each stops only its own routines).
void DestroyRoutineOwners(benchmark::State& state) {
    const int n = int(state.range(0));
    std::unique_ptr<Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's engine is torn down while the clock is paused, so only the
        // destruction of the tree is measured.
        e.reset();
        e = std::make_unique<Engine>();
        SceneObject* root = e->CreateObject("root");
        for (int i = 0; i < n; ++i) {
            auto* o = e->CreateObject("o");
            o->SetParent(root);
            auto* w = o->AddComponent<Waiter>();
            w->StartRoutine(w->Loop());
        }
        e->Frame();
        state.ResumeTiming();
        e->Destroy(root);
        // Timed together with Destroy, so any work Destroy leaves for the next frame is included.
        e->Frame();
    }
    // Works out as time / (iterations × n). 8 ms for 4000 components is 2 µs each, and 32000 would
    // have to take 64 ms to match.
    state.counters["s_per_component"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(DestroyRoutineOwners)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

// Builds a flat scene in which no object has children. The component type names must match those
// the benchmarks register, and x cycles through 0 to 9, so object 13 sits at x = 3.
std::string GenerateScene(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s += "{\"name\": \"obj" + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 10) +
             ", 0, 1], \"components\": [{\"type\": \"BenchSpinner\", \"speed\": 2.5}, {\"type\": \"BenchLabel\", \"text\": \"card " +
             std::to_string(i) + "\", \"size\": 14}, {\"type\": \"BenchMarker\", \"on\": true, \"link\": \"obj0\"}]}";
    }
    return s + "]}";
}

void SceneParseAndInstantiate(benchmark::State& state) {
    Registry::Instance().Add<Spinner>("BenchSpinner");
    Registry::Instance().Add<Label>("BenchLabel");
    Registry::Instance().Add<Marker>("BenchMarker");
    std::string text = GenerateScene(int(state.range(0)));
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        state.ResumeTiming();
        std::string error;
        auto doc = ParseSceneDocument(text, "generated.scene.json", error);
        // The extra object is there to obtain a scene to build into.
        auto* scene = e->CreateObject("holder")->scene();
        auto roots = BuildObjects(*e, *doc, scene, nullptr, error);
        for (auto* r : roots) e->ActivateTree(*r);
        // The scene is flat, so each object is a root and the two counts must agree.
        if (roots.size() != std::size_t(state.range(0))) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(roots.data());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneParseAndInstantiate)->Arg(5000)->Unit(benchmark::kMillisecond);

// The halves of the above, to see where the time goes.
void SceneBuildAndActivate(benchmark::State& state) {
    Registry::Instance().Add<Spinner>("BenchSpinner");
    Registry::Instance().Add<Label>("BenchLabel");
    Registry::Instance().Add<Marker>("BenchMarker");
    std::string text = GenerateScene(int(state.range(0)));
    std::string error;
    auto doc = ParseSceneDocument(text, "generated.scene.json", error);
    // After SkipWithError the loop below runs no iterations, so an empty doc is never
    // dereferenced.
    if (!doc) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        auto* scene = e->CreateObject("holder")->scene();
        state.ResumeTiming();
        // The one parsed document is reused for each fresh engine, which keeps parsing out of the
        // time.
        auto roots = BuildObjects(*e, *doc, scene, nullptr, error);
        for (auto* r : roots) e->ActivateTree(*r);
        if (roots.size() != std::size_t(state.range(0))) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(roots.data());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneBuildAndActivate)->Arg(5000)->Unit(benchmark::kMillisecond);

void SceneParseOnly(benchmark::State& state) {
    std::string text = GenerateScene(int(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto doc = ParseSceneDocument(text, "generated.scene.json", error);
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        // Freed off the clock, whereas SceneParseAndInstantiate destroys its document within the
        // timed part, so the halves need not add up exactly to the whole.
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneParseOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
