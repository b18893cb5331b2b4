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
#include "recording/Register.h"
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
        RegisterRecordingComponents();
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

    std::vector<engine::LogEntry> Errors() const {
        std::vector<engine::LogEntry> out;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == engine::LogLevel::Error) out.push_back(entry);
        return out;
    }

    fs::path dir;
    std::vector<std::string> opened;
    std::vector<std::string> launched;
};

}  // namespace apptest
