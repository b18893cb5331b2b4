#pragma once
// The AR tests' world: a real engine on the manual clock with the AR camera behaviour, a fresh data
// folder and assets folder per test, the scripted backend saying which card has which status, and the
// fixture dataset pair (targets Lion, Zebra, Owl).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/Register.h"
#include "ar/ModelScriptableObject.h"
#include "ar/PersistentObjectManager.h"
#include "ar/Register.h"
#include "recording/Register.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "platform/tracking/Tracking.h"

namespace artest {

namespace fs = std::filesystem;
using S = platform::TrackingStatus;

inline fs::path FixtureDataSets() {
    return fs::path(QUORREL_FIXTURES_DIR) / "datasets";
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(engine::WriteFileAtomic(file, text)) << file;
}

// Copies the fixture pair to `folder` as "<name>.xml" and "<name>.dat".
inline void CopyFixturePair(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    fs::copy_file(FixtureDataSets() / "tandrel.xml", folder / (name + ".xml"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(FixtureDataSets() / "tandrel.dat", folder / (name + ".dat"),
                  fs::copy_options::overwrite_existing);
}

class ArTest : public ::testing::Test {
  public:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorrel-ar-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Paths::SetAssetsPath((dir / "assets").string());
        fs::create_directories(dir / "assets" / "resources");
        ClearModelRecordCache();
        RegisterAppComponents();
        RegisterArComponents();
        RegisterRecordingComponents();
        logFrom = engine::Log::NextSequence();
        engine_ = std::make_unique<engine::Engine>();
    }

    void TearDown() override {
        engine_.reset();
        ClearModelRecordCache();
        engine::Paths::ResetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    engine::Engine& e() { return *engine_; }
    platform::TrackingController& ar() { return platform::TrackingController::Of(*engine_); }
    platform::ScriptedBackend& script() { return *ar().scripted(); }

    // The AR camera behaviour, live: the next frame starts the tracker.
    platform::TrackingCamera* AddCamera() {
        cameraObject = e().CreateObject("AR Camera");
        return cameraObject->AddComponent<platform::TrackingCamera>();
    }

    // The persistent-object manager with its holder in front of the camera and its reset button.
    PersistentObjectManager* AddManager() {
        auto* o = e().CreateObject("PersistentObjectManager");
        auto* m = o->AddComponent<PersistentObjectManager>();
        m->objectTarget = e().CreateObject("ObjectTarget", cameraObject);
        auto* button = e().CreateObject("ResetButton");
        button->AddComponent<engine::Button>()->onClick.AddListener([m] { m->ResetPersistentObject(); });
        button->SetActive(false);
        m->resetButton = button;
        return m;
    }

    // Loads and activates the fixture dataset directly in the tracker.
    platform::DataSet* LoadFixture() {
        auto& tracker = ar().imageTracker();
        platform::DataSet* ds = tracker.CreateDataSet();
        EXPECT_TRUE(ds->Load((FixtureDataSets() / "tandrel.xml").string()));
        EXPECT_TRUE(tracker.ActivateDataSet(ds));
        return ds;
    }

    platform::ImageTarget* Target(const std::string& name) {
        for (auto* t : ar().Targets())
            if (t->targetName() == name) return t;
        ADD_FAILURE() << "no target " << name;
        return nullptr;
    }

    // One processed frame with `target` at `status`.
    void Show(const std::string& target, S status) {
        script().SetStatus(target, status);
        e().Frame();
    }

    bool Logged(std::string_view text) const { return engine::Log::Contains(text, logFrom); }

    fs::path dir;
    std::uint64_t logFrom = 0;
    engine::SceneObject* cameraObject = nullptr;

  private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace artest
