#pragma once
// Scene loading, always in single mode: the new scene replaces every loaded scene except the objects
// kept across loads. A load never takes effect in the middle of a frame: a synchronous load is
// activated at the start of the next frame; an asynchronous one reads and parses over the next frames,
// reports progress up to 0.9 and waits there until its activation is allowed, then activates at the
// start of a frame and reports 1.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;
struct SceneDocument;

struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
    std::string error;
    std::function<void(AsyncOperation&)> completed;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Scene names in build order; index = build number. Reads "build.json" from the scenes folder
    // unless set explicitly.
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList();
    int BuildIndexOf(const std::string& name);

    // Where scene documents come from: the scenes folder by default; providers asked first (content
    // packs add their scenes this way). A provider returns nullopt when it does not know the name.
    using Provider = std::function<std::optional<std::string>(const std::string& name)>;  // → JSON text
    void AddProvider(Provider provider) { providers_.push_back(std::move(provider)); }
    void SetScenesFolder(std::string folder) { scenesFolder_ = std::move(folder); }
    // Loading `alias` loads the scene `name` (a short name the app uses for a published one).
    void AddAlias(std::string alias, std::string name) { aliases_[std::move(alias)] = std::move(name); }
    const std::string& Resolve(const std::string& name) const;

    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // Loads `name` at once, replacing the current scenes (tests and start-up); false with a logged error
    // when the scene cannot be read.
    bool LoadSceneNow(const std::string& name);

    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const;
    bool loading() const { return !pending_.empty(); }

    // Called by the engine at the start of each frame.
    void ProcessPending();

  private:
    friend class Engine;
    struct Pending {
        std::string name;
        int buildIndex = -1;
        std::shared_ptr<AsyncOperation> op;
        bool async = false;
        int stage = 0;
        std::string text;
        std::unique_ptr<SceneDocument> document;
    };
    bool Advance(Pending& p);  // true when ready to activate
    bool Activate(Pending& p);
    std::optional<std::string> ReadSceneText(const std::string& name, std::string& error, std::string& file);

    Engine& engine_;
    std::unique_ptr<Scene> active_;
    std::vector<std::string> buildList_;
    bool buildListRead_ = false;
    std::vector<Provider> providers_;
    std::map<std::string, std::string> aliases_;
    std::string scenesFolder_;
    std::vector<Pending> pending_;
};

}  // namespace engine
