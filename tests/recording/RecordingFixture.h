#pragma once
// The voice-message screen as the app opens it: a fresh data folder and preference file, the shipped
// scene, a file-fed microphone (the permission answered as the test says) and the log since the test began.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Register.h"
#include "app/SavingPath.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/FileMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/config/Settings.h"
#include "engine/storage/Paths.h"
#include "platform/localisation/Localization.h"
#include "platform/permissions/Permissions.h"
#include "recording/LockManager.h"
#include "recording/RecordingManager.h"
#include "recording/Register.h"
#include "tests/support/AppStarts.h"

namespace rectest {
namespace fs = std::filesystem;

// A tone that starts and ends loud, so the trimmed recording keeps exactly what was heard.
inline std::shared_ptr<engine::AudioClip> Tone(float seconds, int rate = 44100, float level = 0.5f) {
    auto clip = engine::AudioClip::Create("tone", int(seconds * float(rate)), 1, rate);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = level * (0.6f + 0.4f * float(std::sin(double(i) * 0.05)));
    return clip;
}

class RecordingTest : public ::testing::Test, public testsupport::AppStarts {
  public:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorrel-rec-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Settings::Reset();
        engine::AudioMixer::ClearCache();
        platform::Localization::Reset();
        platform::Permissions::Reset();
        RegisterAppComponents();
        RegisterRecordingComponents();
        prefs = engine::PrefStore::Open(dir / "prefs.sqlite");
        logFrom = engine::Log::NextSequence();
    }
    void TearDown() override {
        engine_.reset();
        prefs.reset();
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        platform::Permissions::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Opens the voice-message screen with a microphone hearing `heard` (none: no microphone).
    engine::Engine& Open(std::shared_ptr<engine::AudioClip> heard = nullptr, bool granted = true) {
        engine::Engine& e = Start();
        if (heard)
            engine::Microphone::Of(e).SetBackend(std::make_unique<engine::FileMicrophone>(std::move(heard)));
        EXPECT_TRUE(e.scenes().LoadSceneNow("VoiceMessages"));
        e.Frame();
        platform::Permissions::Instance().Answer(RecordingManager::kMicrophonePermission, granted);
        e.Frame();
        return e;
    }

    RecordingManager& manager() { return *RecordingManager::instance; }
    RecordingClipsLoader& loader() { return *RecordingClipsLoader::instance; }
    LockManager& lock() { return *Get<LockManager>("VoiceMessages"); }
    std::string Row(const std::string& name) { return "Canvas/Rows/" + name; }
    fs::path Recordings() const { return dir / "data" / "Recordings"; }

    // Presses record on `row`, lets the microphone hear for `seconds`, presses record on `stopRow`.
    void Record(const std::string& row, float seconds, const std::string& stopRow = "") {
        Click(Row(row) + "/Record");
        e().RunFor(seconds);
        Click(Row(stopRow.empty() ? row : stopRow) + "/Record");
        e().RunFor(0.1f);
    }

    fs::path dir;
};

}  // namespace rectest
