// The drawn UI: a screen of 30 controls (ten rows of a picture button with a Japanese label, a toggle
// and a slider). BM_UiPaint is the painter alone (layout, cached texts, the draw list); BM_UiFrame is
// a whole frame of the engine drawn by the GL backend on a headless screen, beside its peer
// BM_EmptyFrame, the same frame with no UI at all. Counters: draw calls and vertices of the UI, heap
// allocations per frame, glyphs rasterised per frame (0 once the atlas holds them).
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ui/UiSystem.h"
#include "engine/scene/SceneFile.h"
#include "platform/window/Window.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The address sanitizer keeps its own books of new and delete: no counting there.
static std::atomic<long> g_allocations{0};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

std::string ThirtyControls() {
    const char* sprites[] = {"Sprites/flag_english", "Sprites/flag_japanese", "Sprites/arrow_left",
                             "Images/star"};
    std::string rows;
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i);
        rows += std::string(i ? "," : "") + R"({"name": "Row)" + n +
                R"(", "components": [{"type": "HorizontalLayoutGroup", "spacing": 10}], "children": [
            {"name": "B", "components": [{"type": "Image", "sprite": ")" +
                sprites[i % 4] + R"("}, {"type": "Button"}],
             "children": [{"name": "L", "components": [{"type": "Text", "text": "ボタン )" +
                n + R"( Play", "fontSize": 22}]}]},
            {"name": "T", "components": [{"type": "Toggle", "isOn": true}],
             "children": [{"name": "L", "components": [{"type": "Text", "text": "<color=#2060ff>音</color> Sound", "fontSize": 22}]}]},
            {"name": "S", "components": [{"type": "Slider", "value": 0.3}]}]})";
    }
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "background": "#F3EFE6"}], "children": [)" +
           rows + "]}]}";
}

void BuildScreen(engine::Engine& e) {
    static bool registered = [] {
        engine::RegisterUiComponents();
        return true;
    }();
    (void)registered;
    std::string error;
    auto doc = engine::ParseSceneDocument(ThirtyControls(), "bench.scene.json", error);
    if (!doc || !engine::Instantiate(e, *doc)) engine::Log::Errorf("the bench screen: {}", error);
}

void Report(benchmark::State& state, long allocations, std::uint64_t glyphs, const engine::UiDrawList& list) {
    double frames = double(state.iterations());
    state.counters["draw_calls"] = double(list.commands.size());
    state.counters["vertices"] = double(list.vertices.size());
    if (kCountsAllocations) state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["glyphs_rasterised_per_frame"] = double(glyphs) / frames;
}

void BM_UiPaint(benchmark::State& state) {
    engine::Engine e;
    engine::UiSystem ui(e);
    BuildScreen(e);
    e.Frame();
    engine::UiDrawList list;
    ui.Paint(540, 960, list);
    ui.Paint(540, 960, list);
    std::uint64_t glyphs = ui.text().atlas().rasterisedGlyphs();
    long before = g_allocations.load();
    for (auto _ : state) {
        ui.Paint(540, 960, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    Report(state, g_allocations.load() - before, ui.text().atlas().rasterisedGlyphs() - glyphs, list);
}
BENCHMARK(BM_UiPaint)->Unit(benchmark::kMicrosecond);

// A frame of the engine drawn headless, with the screen of 30 controls or without any UI.
void HeadlessFrames(benchmark::State& state, bool withUi) {
    platform::WindowOptions options;
    options.headless = true;
    std::string error;
    auto window = platform::Window::Open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto e = std::make_unique<engine::Engine>();
    if (!window->Attach(*e)) {
        state.SkipWithError("no GL backend");
        return;
    }
    if (withUi) BuildScreen(*e);
    for (int i = 0; i < 3; ++i) e->Frame();
    auto& ui = engine::UiSystem::Of(*e);
    std::uint64_t glyphs = ui.text().atlas().rasterisedGlyphs();
    long before = g_allocations.load();
    for (auto _ : state) e->Frame();
    long allocations = g_allocations.load() - before;
    engine::UiDrawList list;
    ui.Paint(window->width(), window->height(), list);
    Report(state, allocations, ui.text().atlas().rasterisedGlyphs() - glyphs, list);
    e.reset();
}

void BM_UiFrame(benchmark::State& state) {
    HeadlessFrames(state, true);
}
void BM_EmptyFrame(benchmark::State& state) {
    HeadlessFrames(state, false);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
