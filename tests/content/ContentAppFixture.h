#pragma once
// What the tests of the app's content components share: a copy of the demo store (so a test may change
// its files) served by the embedded store on 127.0.0.1, a fresh data folder and preference file, the real
// registry and scenes, and frames driven while real sockets do their work. Process-wide state the
// components keep (connectivity flags, the kept content index, permission answers) starts empty.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Defines.h"
#include "app/InternetChecker.h"
#include "app/Register.h"
#include "ar/Register.h"
#include "quiz/Register.h"
#include "recording/Register.h"
#include "content/DlcManager.h"
#include "content/DownloadOnClick.h"
#include "content/Register.h"
#include "content/myxmlParser.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "platform/localisation/Localization.h"
#include "platform/permissions/Permissions.h"
#include "recording/Register.h"
#include "scenes/Register.h"
#include "tests/support/AppStarts.h"
#include "tools/store/StoreServer.h"

namespace contentapp {
namespace fs = std::filesystem;

// A server of a test's own on 127.0.0.1, for answers the store would never give.
struct Loopback {
    httplib::Server http;
    int port = 0;
    std::thread thread;

    void Start() {
        http.set_keep_alive_max_count(1);
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 2000 && !http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!thread.joinable()) return;
        http.stop();
        thread.join();
    }
    ~Loopback() { Stop(); }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

class ContentAppTest : public ::testing::Test, public testsupport::AppStarts {
  public:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorrel-contentapp-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        engine::Settings::Reset();
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        platform::Localization::Reset();
        platform::Permissions::Reset();
        myxmlParser::ForgetDocument();
        DlcManager::connectionAttempt = DlcManager::connectionExist = false;
        DownloadOnClick::product.clear();
        DownloadOnClick::noOfPairs = 0;
        RegisterAppComponents();
        RegisterContentComponents();
        // The AR scene the series entry opens is made of the AR components.
        RegisterArComponents();
        // The periodic table pack's scene builds its element cubes.
        RegisterSceneComponents();
        RegisterRecordingComponents();
        RegisterQuizComponents();  // the periodic table's scene opens its quizzes
        storeRoot = dir / "store";
        fs::copy(std::string(QUORREL_ASSETS_DIR) + "/store", storeRoot, fs::copy_options::recursive);
        StartStore();
        prefs = engine::PrefStore::Open(dir / "prefs.sqlite");
        logFrom = engine::Log::NextSequence();
        if (std::getenv("QUORREL_TEST_LOG")) logSink_ = engine::Log::AddTerminalSink(false);
    }

    void TearDown() override {
        if (logSink_) engine::Log::RemoveSink(logSink_);
        engine_.reset();
        prefs.reset();
        store.Stop();
        platform::Permissions::Reset();
        platform::Localization::Reset();
        engine::Settings::Reset();
        Defines::ReadSettings();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void StartStore() {
        store::StoreOptions options;
        options.root = storeRoot;
        options.uploadsFolder = dir / "uploads";
        std::string error;
        ASSERT_TRUE(store.Start(options, error)) << error;
        engine::Settings::Instance().SetEmbeddedStoreUrl(store.url());
        Defines::ReadSettings();
    }

    engine::PrefStore& Prefs() { return *prefs; }

    // `frames` frames of 1/60 s, each also giving the sockets a little real time.
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    bool SceneIs(const std::string& name) { return engine_->scenes().activeSceneName() == name; }

    std::string TextOf(const std::string& path) {
        auto* t = Get<engine::Text>(path);
        return t ? t->text : std::string("<none>");
    }
    bool Visible(const std::string& path) {
        auto* v = Get<engine::View>(path);
        return v && v->isVisible();
    }

    int CountLogged(std::string_view text) const {
        int n = 0;
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.message.find(text) != std::string::npos) ++n;
        return n;
    }
    bool LoggedError(std::string_view text) const {
        for (auto& entry : engine::Log::Since(logFrom))
            if (entry.level == engine::LogLevel::Error && entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    fs::path Data() const { return dir / "data"; }
    // Every file under `folder`, relative to it.
    static std::vector<std::string> FilesUnder(const fs::path& folder) {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void WriteFile(const fs::path& file, std::string_view contents) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(engine::WriteFileAtomic(file, contents)) << file;
    }

    fs::path dir;
    fs::path storeRoot;
    store::StoreServer store;

  private:
    int logSink_ = 0;
};

}  // namespace contentapp
