#pragma once
// Shared set-up for the app shell's tests: a fresh data folder and preference file per test, the real
// registry and scenes, and the process-wide services put back to their defaults. Nothing opens a
// browser: web addresses the app opens are collected in `opened`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Register.h"
#include "ar/Register.h"
#include "content/Register.h"
#include "quiz/Register.h"
#include "engine/audio/AudioMixer.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "platform/launcher/Launcher.h"
#include "platform/localisation/LocaleSettings.h"
#include "platform/localisation/Localization.h"
#include "tests/support/AppStarts.h"

namespace apptest {

namespace fs = std::filesystem;

class AppTest : public ::testing::Test, public testsupport::AppStarts {
  public:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorrel-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Settings::Reset();
        engine::AudioMixer::ClearCache();
        engine::Sprite::ClearCache();
        platform::Localization::Reset();
        platform::LocaleSettings::Reset();
        platform::Launcher::Instance().on_open = [this](const std::string& url) { opened.push_back(url); };
        platform::Launcher::Instance().on_launch_app = [this](const std::string& app) {
            launched.push_back(app);
        };
        RegisterAppComponents();
        // The shipped scenes also use the content, quiz and AR components.
        RegisterContentComponents();
        RegisterQuizComponents();
        RegisterArComponents();
        prefs = engine::PrefStore::Open(dir / "prefs.sqlite");
        logFrom = engine::Log::NextSequence();
    }

    void TearDown() override {
        engine_.reset();
        prefs.reset();
        platform::Launcher::Instance().on_open = nullptr;
        platform::Launcher::Instance().on_launch_app = nullptr;
        platform::Localization::Reset();
        platform::LocaleSettings::Reset();
        engine::Settings::Reset();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // "Root/Child/..." from an active root; the objects below may be inactive.
    engine::SceneObject* Object(const std::string& path) {
        auto slash = path.find('/');
        engine::SceneObject* root = engine_->Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->Find(path.substr(slash + 1));
    }

    template <typename T>
    T* Get(const std::string& path) {
        engine::SceneObject* o = Object(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (o && !c) ADD_FAILURE() << path << " has no such component";
        return c;
    }

    // Clicks the button at `path` and runs a frame, as a tap would.
    bool Click(const std::string& path) {
        engine::Button* b = Get<engine::Button>(path);
        bool clicked = b && b->Click();
        engine_->Frame();
        return clicked;
    }

    // Frames until `done`, in real time: for waits on sockets.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::vector<engine::LogEntry> Errors() const {
        std::vector<engine::LogEntry> out;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == engine::LogLevel::Error) out.push_back(entry);
        return out;
    }
    bool Logged(std::string_view text) const { return engine::Log::Contains(text, logFrom); }

    fs::path dir;
    std::vector<std::string> opened;
    std::vector<std::string> launched;
    std::uint64_t logFrom = 0;

};

}  // namespace apptest
