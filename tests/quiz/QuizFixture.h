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
#include "quiz/trivia/UISelection.h"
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
        Zelvora::UISelection::Clear();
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


    engine::SceneObject* Object(const std::string& path) {
        auto slash = path.find('/');
        engine::SceneObject* root = nullptr;
        if (engine::Scene* s = engine_->scenes().activeScene())
            for (auto& r : s->roots())
                if (r->name() == path.substr(0, slash)) root = r.get();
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

    std::string TextAt(const std::string& path) {
        auto* t = Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }

    bool Shown(const std::string& path) {
        engine::SceneObject* o = Object(path);
        return o && o->activeInHierarchy();
    }

    // Clicks the button at `path` and runs a frame, as a tap would.
    bool Click(const std::string& path) {
        engine::Button* b = Get<engine::Button>(path);
        bool clicked = b && b->Click();
        engine_->Frame();
        return clicked;
    }

    // Frames until `done`, in real time: for waits on sockets and files.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<engine::LogEntry> Logs(engine::LogLevel level) const {
        std::vector<engine::LogEntry> out;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == level) out.push_back(entry);
        return out;
    }
    bool Logged(std::string_view text) const { return engine::Log::Contains(text, logFrom); }

    fs::path dir;
    std::uint64_t logFrom = 0;

};

}  // namespace quiztest
