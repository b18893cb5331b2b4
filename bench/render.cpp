// The renderer as the app drives it, headless on the software rasteriser (llvmpipe): the AR scene at
// 1280x720 (the camera picture changing every frame as its background, three lit models of 10k
// triangles on cards, a screen of UI) beside its peer, a frame that only uploads and draws the camera
// picture; a 1080x1920 capture encoded to PNG; and the heap allocations of a steady frame.
//
// Rasteriser threads: llvmpipe uses every core unless LP_NUM_THREADS says otherwise, read when the GL
// context is made; run again with LP_NUM_THREADS=4 for the four-thread figure.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "platform/window/Window.h"

// Counts the heap allocations made while a frame is measured.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

}  // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

// A lumpy ball of about `triangles` triangles (rings x segments x 2).
std::shared_ptr<const ModelData> MakeModel(int triangles, Color color) {
    const int rings = int(std::sqrt(triangles / 4.0)), segments = 2 * rings;
    auto model = std::make_shared<ModelData>();
    MeshPrimitive p;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            float bump = 0.5f + 0.03f * std::sin(7 * phi) * std::sin(5 * theta);
            p.positions.push_back(n * bump);
            p.normals.push_back(n);
            p.uvs.push_back({float(s) / segments, float(r) / rings});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            auto a = std::uint32_t(r * (segments + 1) + s), b = a + 1, c = a + segments + 1, d = c + 1;
            p.indices.insert(p.indices.end(), {a, c, b, b, c, d});
        }
    model->meshes.push_back(MeshData{"Ball", {std::move(p)}});
    model->materials.push_back(MaterialData{"Skin", color, -1, false, false, false});
    model->meshes[0].primitives[0].material = 0;
    return model;
}

struct Screen {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Texture> cameraPicture;
    std::shared_ptr<Texture> uiAtlas;
    int picture = 0;

    Screen(int width, int height, bool withScene) {
        platform::WindowOptions options;
        options.width = width;
        options.height = height;
        options.headless = true;
        std::string error;
        window = platform::Window::Open(options, error);
        if (!window) {
            Log::Errorf("bench: {}", error);
            std::abort();
        }
        engine = std::make_unique<Engine>();
        window->Attach(*engine);
        cameraPicture = std::make_shared<Texture>(1280, 720);
        SceneObject* camera = engine->CreateObject("ARCamera");
        auto* c = camera->AddComponent<Camera>();
        c->backgroundTexture = cameraPicture;
        c->cullingMask = ~(1 << 11);
        if (!withScene) return;
        SceneObject* light = engine->CreateObject("Light", camera);
        light->transform().SetLocalEulerAngles({50, -30, 0});
        light->AddComponent<Light>();
        auto* held = engine->CreateObject("HeldContentCamera", camera)->AddComponent<Camera>();
        held->cullingMask = 1 << 11;
        held->clearFlags = CameraClearFlags::Depth;
        held->depth = 1;
        const Color colours[3] = {{0.9f, 0.5f, 0.2f, 1}, {0.3f, 0.7f, 0.3f, 1}, {0.4f, 0.5f, 0.9f, 1}};
        for (int i = 0; i < 3; ++i) {
            SceneObject* card = engine->CreateObject("Card");
            card->transform().localPosition = {-0.25f + 0.25f * i, -0.1f, 0.9f};
            card->transform().SetLocalEulerAngles({-50, 10.0f * i, 0});
            SceneObject* model = engine->CreateObject("Model", card);
            model->transform().localPosition = {0, 0.08f, 0};
            model->transform().localScale = {0.16f, 0.16f, 0.16f};
            if (i == 2) model->SetLayer(11);
            auto* r = model->AddComponent<MeshRenderer>();
            r->model = MakeModel(10000, colours[i]);
            r->mesh = 0;
        }
        // A screen of 30 controls: a panel each, in three batches of one atlas.
        uiAtlas = std::make_shared<Texture>(256, 256);
        std::fill(uiAtlas->pixels.begin(), uiAtlas->pixels.end(), 200);
        Renderer::Of(*engine).SetUiPainter([this](Engine&, int w, int, UiDrawList& list) {
            for (int i = 0; i < 30; ++i) {
                float x = 20 + (i % 6) * (w - 40) / 6.0f, y = 20 + (i / 6) * 60.0f;
                auto base = std::uint32_t(list.vertices.size());
                Color tint{1, 1, 1, 0.8f};
                list.vertices.push_back({{x, y}, {0, 0}, tint});
                list.vertices.push_back({{x + 150, y}, {1, 0}, tint});
                list.vertices.push_back({{x + 150, y + 50}, {1, 1}, tint});
                list.vertices.push_back({{x, y + 50}, {0, 1}, tint});
                for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + k);
                if (i % 10 == 0)
                    list.commands.push_back(
                        UiDrawCommand{uiAtlas, {}, std::uint32_t(list.indices.size() - 6), 0});
                list.commands.back().indexCount += 6;
            }
        });
    }
    ~Screen() { engine.reset(); }

    // A new camera picture, as every camera frame brings.
    void NextPicture() {
        ++picture;
        auto* px = cameraPicture->pixels.data();
        const std::size_t n = cameraPicture->pixels.size();
        for (std::size_t i = 0; i < n; i += 4) {
            px[i] = std::uint8_t(i / 4 + picture);
            px[i + 1] = std::uint8_t(i / 4096);
            px[i + 2] = 90;
            px[i + 3] = 255;
        }
        cameraPicture->MarkChanged();
    }
    void Frame() {
        NextPicture();
        engine->Frame();
        glFinish();  // what a swap would wait for
    }
};

void RunFrames(benchmark::State& state, bool withScene) {
    Screen screen(1280, 720, withScene);
    for (int i = 0; i < 5; ++i) screen.Frame();
    for (auto _ : state) screen.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(threads ? std::string("LP_NUM_THREADS=") + threads : "all rasteriser threads");
}

void BM_ArSceneFrame_1280x720(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_CameraPictureOnlyFrame_1280x720(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_ArSceneFrame_1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraPictureOnlyFrame_1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture-update step of the frames above, on its own, is not what the frame costs; the peer frame
// is, so the ratio of the two is the AR scene's price over showing the camera.

void BM_CaptureToPng_1080x1920(benchmark::State& state) {
    Screen screen(1080, 1920, true);
    screen.Frame();
    ImageRGBA image;
    std::vector<std::uint8_t> png;
    std::string error;
    for (auto _ : state) {
        Renderer::Of(*screen.engine).ReadScreen(image);
        EncodePng(image, png, error);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["kB"] = double(png.size()) / 1024.0;
}
BENCHMARK(BM_CaptureToPng_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a capture the frame itself pays: reading the screen back (encoding and writing run on
// the PNG writer's thread).
void BM_CaptureReadback_1080x1920(benchmark::State& state) {
    Screen screen(1080, 1920, true);
    screen.Frame();
    ImageRGBA image;
    for (auto _ : state) {
        Renderer::Of(*screen.engine).ReadScreen(image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_CaptureReadback_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap allocations of a steady frame in the render path (the engine's frame with nothing else in it).
void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
    Screen screen(1280, 720, true);
    for (int i = 0; i < 5; ++i) screen.Frame();
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        gAllocations = 0;
        gCounting = true;
        Renderer::Of(*screen.engine).Render();
        gCounting = false;
        glFinish();
        allocations += gAllocations;
        ++frames;
    }
    state.counters["allocations_per_frame"] = double(allocations) / double(frames);
}
BENCHMARK(BM_AllocationsPerSteadyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
