// Hot paths of the AR scene on the scripted backend: a frame of the engine with 100 cards made from a
// downloaded dataset, 20 of them tracked with their content placed; and how many frames pass from a card
// being found to its content being placed when the content's template is already cached (its bundle in
// the local content cache, the template loaded by the cards in view).
//
// The world is built once: a temporary data folder with a 100-target "tandrel" pair drawn from the demo
// cards, the demo store on loopback, and the AR scene's session, manager and card maker.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/Register.h"
#include "ar/ARSession.h"
#include "ar/ARStabilise.h"
#include "ar/ImageTargetLoader.h"
#include "ar/PersistentObjectManager.h"
#include "ar/Register.h"
#include "content/Register.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/content/ContentSystem.h"
#include "platform/tracking/DataSetBuilder.h"
#include "platform/tracking/Tracking.h"
#include "tools/store/StoreServer.h"

namespace {
namespace fs = std::filesystem;
using S = platform::TrackingStatus;

constexpr int kCards = 100;
constexpr int kTracked = 20;
constexpr float kFrame = 1.0f / 60.0f;
const char* const kContent = "qw_dinosaurs/Tyrannosaurus";

std::string CardName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Card%03d", i);
    return name;
}

struct World {
    fs::path dir;
    store::StoreServer server;
    std::unique_ptr<engine::Engine> engine;
    std::string error;

    platform::TrackingController& ar() { return platform::TrackingController::Of(*engine); }

    engine::SceneObject* Holder(int i) {
        for (auto* t : ar().Targets())
            if (t->targetName() == CardName(i))
                return t->object().childCount() ? t->object().GetChild(0) : nullptr;
        return nullptr;
    }
    bool Placed(int i) {
        auto* holder = Holder(i);
        return holder && holder->childCount() > 0;
    }

    // Frames until `done`, in real time (the store answers on another thread).
    bool Pump(const std::function<bool()>& done, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    bool Build() {
        std::string name = (fs::temp_directory_path() / "quorrel-bench-ar-XXXXXX").string();
        if (!::mkdtemp(name.data())) return Fail("no temporary folder");
        dir = name;
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        RegisterAppComponents();
        RegisterContentComponents();
        RegisterArComponents();

        // 100 targets drawn from the six demo cards.
        const fs::path cards = fs::path(engine::Paths::AssetsPath()) / "store" / "cards";
        const char* pictures[] = {"Tyrannosaurus", "Sun", "Hydrogen", "Lion", "Zebra", "Owl"};
        std::vector<platform::CardImage> images;
        for (int i = 0; i < kCards; ++i)
            images.push_back({cards / (std::string(pictures[i % 6]) + ".png"), CardName(i), 0.1f});
        if (!platform::BuildDataSet("tandrel", dir / "data" / "datasets", images, error)) return false;

        store::StoreOptions options;
        options.root = fs::path(engine::Paths::AssetsPath()) / "store";
        if (!server.Start(options, error)) return false;
        engine::Settings::Instance().SetEmbeddedStoreUrl(server.url());

        engine = std::make_unique<engine::Engine>();
        auto& e = *engine;
        auto* camera = e.CreateObject("ARCamera");
        camera->AddComponent<platform::TrackingCamera>();
        camera->AddComponent<ARManager>();
        camera->AddComponent<Autofocus>();
        camera->AddComponent<ARStabilise>();
        auto* manager = e.CreateObject("PersistentObjectManager")->AddComponent<PersistentObjectManager>();
        manager->objectTarget = e.CreateObject("ObjectTarget", camera);
        auto* reset = e.CreateObject("ResetButton");
        reset->AddComponent<engine::Button>();
        reset->SetActive(false);
        manager->resetButton = reset;

        auto table = std::make_shared<ImageTargetData>();
        for (int i = 0; i < kCards; ++i) table->m_Items.push_back({"", CardName(i), "", 0, kContent, false});
        auto* loader = e.CreateObject("ImageTargetLoader")->AddComponent<ImageTargetLoader>();
        loader->imageTargetData = table;
        loader->loaderIcon = e.CreateObject("LoaderIcon", &loader->object())->AddComponent<engine::Image>();

        if (!Pump([&] { return ar().Targets().size() == std::size_t(kCards) && Holder(kCards - 1); }))
            return Fail("the cards were not made");
        // One card more than the tracked ones may have a pose: the one being found.
        ar().SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, kTracked + 1);

        auto download = platform::ContentSystem::Of(e).DownloadDependencies(kContent);
        if (!Pump([&] { return download->isDone(); }) || download->failed())
            return Fail("the content pack did not arrive");
        auto* script = ar().scripted();
        for (int i = 0; i < kTracked; ++i) {
            script->SetStatus(CardName(i), S::Tracked);
            script->SetPosition(CardName(i), {0.05f * float(i % 5), 0.05f * float(i / 5), 0.4f});
        }
        if (!Pump([&] {
                for (int i = 0; i < kTracked; ++i)
                    if (!Placed(i)) return false;
                return true;
            }))
            return Fail("the content of the tracked cards was not placed");
        return true;
    }

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }

    ~World() {
        engine.reset();
        server.Stop();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

World*& WorldSlot() {
    static World* world = nullptr;
    return world;
}

// Torn down at exit, before the registry and settings it uses are.
World* TheWorld() {
    static const bool built = [] {
        WorldSlot() = new World;
        const bool ok = WorldSlot()->Build();
        if (!ok) engine::Log::Errorf("bench ar: {}", WorldSlot()->error);
        std::atexit([] { delete WorldSlot(); });
        return ok;
    }();
    return built ? WorldSlot() : nullptr;
}

// Engine time of one frame with 100 cards, 20 tracked. Goal: at most 0.5 ms.
void FrameWith100Cards20Tracked(benchmark::State& state) {
    World* w = TheWorld();
    if (!w) return state.SkipWithError("the AR world could not be built (see the log)");
    for (auto _ : state) w->engine->Frame(kFrame);
    state.counters["tracked"] = double(kTracked);
}
BENCHMARK(FrameWith100Cards20Tracked)->Unit(benchmark::kMicrosecond);

// Frames from a card's found report to its content placed under its holder, the template cached; the
// card is lost again (its content released) before the next one. Goal: at most 2 frames.
void FoundToContentPlaced(benchmark::State& state) {
    World* w = TheWorld();
    if (!w) return state.SkipWithError("the AR world could not be built (see the log)");
    auto* script = w->ar().scripted();
    int card = kTracked;
    double frames = 0, finds = 0, worst = 0;
    for (auto _ : state) {
        const std::string name = CardName(card);
        script->SetStatus(name, S::Tracked);
        int n = 0;
        while (!w->Placed(card) && n < 600) {
            w->engine->Frame(kFrame);
            ++n;
        }
        if (n >= 600) return state.SkipWithError("the content was never placed");
        frames += n;
        finds += 1;
        worst = std::max(worst, double(n));
        state.PauseTiming();
        script->SetStatus(name, S::NoPose);
        for (int i = 0; i < 3; ++i) w->engine->Frame(kFrame);
        card = card + 1 < kCards ? card + 1 : kTracked;
        state.ResumeTiming();
    }
    state.counters["frames"] = finds > 0 ? frames / finds : 0;
    state.counters["worst_frames"] = worst;
}
BENCHMARK(FoundToContentPlaced)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
