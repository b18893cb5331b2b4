#pragma once
// What the app-level test fixtures share: the preference file, extra scenes given as JSON beside the
// shipped ones, and "starts of the app" — a new engine over the same preference file each time.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/storage/PrefStore.h"

namespace testsupport {

class AppStarts {
  public:
    // One start of the app; the previous engine is torn down first.
    engine::Engine& Start() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        engine_->SetPrefs(prefs.get());
        engine_->scenes().SetScenesFolder(std::string(QUORREL_ASSETS_DIR) + "/scenes");
        engine_->scenes().AddProvider([this](const std::string& name) -> std::optional<std::string> {
            auto it = testScenes.find(name);
            if (it == testScenes.end()) return std::nullopt;
            return it->second;
        });
        return *engine_;
    }

    // Starts the engine on `scene` and runs its first frame (Start of every component).
    engine::Engine& StartOn(const std::string& scene) {
        engine::Engine& e = Start();
        EXPECT_TRUE(e.scenes().LoadSceneNow(scene)) << scene;
        e.Frame();
        return e;
    }

    engine::Engine& e() { return *engine_; }

    std::unique_ptr<engine::PrefStore> prefs;
    std::map<std::string, std::string> testScenes;  // extra scenes by name, as JSON

  protected:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
