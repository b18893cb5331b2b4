#pragma once
// Shared set-up for the quiz tests: a fresh data folder and preference file per test, the real registry
// (app and quiz components), test scenes given as JSON, a scripted source of chance, and the log since
// the test began.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Register.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "quiz/Register.h"
#include "quiz/trivia/QuizRandom.h"
#include "engine/ui/Selection.h"
#include "tests/support/AppStarts.h"

namespace quiztest {
namespace fs = std::filesystem;

class QuizTest : public ::testing::Test, public testsupport::AppStarts {
  public:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorrel-quiz-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Settings::Reset();
        engine::Sprite::ClearCache();
        platform::Localization::Reset();
        RegisterAppComponents();
        RegisterQuizComponents();
        prefs = engine::PrefStore::Open(dir / "prefs.sqlite");
        // Unless a test scripts its own numbers, every draw takes the lowest value of its range.
        Zelvora::QuizRandom::SetSource([] { return 0u; });
        logFrom = engine::Log::NextSequence();
    }

    void TearDown() override {
        engine_.reset();
        prefs.reset();
        Zelvora::QuizRandom::SetSource(nullptr);
        engine::UISelection::Clear();
        platform::Localization::Reset();
        engine::Settings::Reset();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The next raw numbers the quiz draws; after them every draw is 0 again.
    void ScriptRandom(std::vector<std::uint32_t> numbers) {
        auto queue = std::make_shared<std::deque<std::uint32_t>>(numbers.begin(), numbers.end());
        Zelvora::QuizRandom::SetSource([queue]() -> std::uint32_t {
            if (queue->empty()) return 0;
            auto v = queue->front();
            queue->pop_front();
            return v;
        });
    }

    std::string TextAt(const std::string& path) {
        auto* t = Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }

    bool Shown(const std::string& path) {
        engine::SceneObject* o = Object(path);
        return o && o->activeInHierarchy();
    }

    std::vector<engine::LogEntry> Logs(engine::LogLevel level) const {
        std::vector<engine::LogEntry> out;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == level) out.push_back(entry);
        return out;
    }

    fs::path dir;
};

}  // namespace quiztest
