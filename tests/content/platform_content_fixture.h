#pragma once
// What the content-system tests share: a copy of the demo store served by the embedded store server on
// 127.0.0.1 (a copy, so a test may damage its files), a fresh data folder, and an engine driven frame by
// frame while real sockets do their work.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/Register.h"
#include "ar/Register.h"
#include "quiz/Register.h"
#include "content/Register.h"
#include "recording/Register.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/storage/Paths.h"
#include "platform/content/ContentSystem.h"
#include "platform/localisation/Localisation.h"
#include "scenes/Register.h"
#include "tools/store/StoreServer.h"

namespace contenttest {
namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* stem) {
    std::string name = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
}

class ContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir("quorrel-content");
        ASSERT_FALSE(dir.empty());
        engine::Settings::Reset();
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::RegisterEngineComponents();
        // The demo store's card content carries a few AR behaviours (its sound), its series objects, the
        // periodic-table scene content components with localised labels, and learning scenes.
        RegisterArComponents();
        RegisterSceneComponents();
        platform::RegisterLocalisationComponents();
        platform::RegisterContentModels();
        RegisterAppComponents();
        RegisterContentComponents();
        RegisterRecordingComponents();
        RegisterQuizComponents();  // the periodic table's scene opens its quizzes
        storeRoot = dir / "store";
        fs::copy(std::string(QUORREL_ASSETS_DIR) + "/store", storeRoot, fs::copy_options::recursive);
        StartStore();
        engine_ = std::make_unique<engine::Engine>();
        logFrom = engine::Log::NextSequence();
    }

    void TearDown() override {
        engine_.reset();
        server.Stop();
        engine::Settings::Reset();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void StartStore() {
        store::StoreOptions options;
        options.root = storeRoot;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        engine::Settings::Instance().SetEmbeddedStoreUrl(server.url());
    }

    engine::Engine& e() { return *engine_; }
    platform::ContentSystem& content() { return platform::ContentSystem::Of(*engine_); }

    // A new engine (a new start of the app) over the same data folder.
    void Restart() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
    }

    // Frames until `done`, in real time: for waits on sockets.
    bool Pump(const std::function<bool()>& done, double realSeconds = 15.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    template <typename Op>
    bool Wait(const std::shared_ptr<Op>& op) {
        return Pump([&] { return op->isDone(); });
    }

    std::int64_t CatalogSize(const std::string& bundle) {
        const auto* catalog = content().catalog();
        const auto* b = catalog ? catalog->FindBundle(bundle) : nullptr;
        return b ? b->size : -1;
    }

    std::size_t FilesIn(const fs::path& folder) {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) ++n;
        return n;
    }

    bool Logged(std::string_view text) const { return engine::Log::Contains(text, logFrom); }

    fs::path dir, storeRoot;
    store::StoreServer server;
    std::uint64_t logFrom = 0;

  private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace contenttest
