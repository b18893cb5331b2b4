#pragma once
// What the app-level test fixtures share: the preference file, extra scenes given as JSON beside the
// shipped ones, "starts of the app" (a new engine over the same preference file each time), finding
// objects and components by path, taps, and frames run while sockets and files do their work.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"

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

    // "Root/Child/..." from a root object, active or not.
    engine::SceneObject* Object(const std::string& path) {
        auto slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        engine::SceneObject* root = nullptr;
        engine_->ForEachObject([&](engine::SceneObject& o) {
            if (!root && !o.parent() && o.name() == rootName) root = &o;
        });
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

    // Frames until `done`, in real time (sockets and files need it); false after `realSeconds`.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 10.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    // The log since the test began.
    bool Logged(std::string_view text) const { return engine::Log::Contains(text, logFrom); }

    std::uint64_t logFrom = 0;

    std::unique_ptr<engine::PrefStore> prefs;
    std::map<std::string, std::string> testScenes;  // extra scenes by name, as JSON

  protected:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
