/*
 * Loads scenes by name or build index, each replacing the active one. Requests queue up as Pending
 * entries whose stage runs from 0 (to read) through 1 (to parse) and 2 (parsed) to 3 (ready), or
 * to -1 on failure. ProcessPending advances them and hands a ready one to Activate, which builds
 * the new objects, destroys the old scene's and wakes the new ones. Whoever asked for an
 * asynchronous load follows it through the shared AsyncOperation. LoadSceneNow takes the same
 * stages in one call, outside the queue.
 */
#include "engine/core/SceneManager.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

// The name becomes part of a file path, so separators and dot names, which could lead out of the
// scenes folder, are refused.
bool SafeSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

const std::vector<std::string>& SceneManager::buildList() {
    // Read on first use and at most once: the flag is set before the file is opened, so a missing
    // or broken file is not tried again. Names read before a bad entry stay in the list.
    if (!buildListRead_ && buildList_.empty()) {
        buildListRead_ = true;
        std::string folder = scenesFolder_.empty() ? Paths::ScenesPath() : scenesFolder_;
        std::string path = folder + "/build.json";
        std::ifstream in(path);
        if (in) {
            try {
                auto j = nlohmann::json::parse(in);
                for (auto& n : j.at("scenes")) buildList_.push_back(n.get<std::string>());
            } catch (const std::exception& e) {
                Log::Error(path + ": cannot read the build list: " + e.what());
            }
        }
    }
    return buildList_;
}

int SceneManager::BuildIndexOf(const std::string& name) {
    auto& list = buildList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return int(i);
    return -1;
}

std::string SceneManager::activeSceneName() const {
    return active_ ? active_->name() : std::string();
}

void SceneManager::LoadScene(const std::string& name) {
    Pending p;
    // The alias is resolved when the request is made, so changing it later does not affect a
    // queued load.
    p.name = Resolve(name);
    p.op = std::make_shared<AsyncOperation>();
    pending_.push_back(std::move(p));
}

void SceneManager::LoadScene(int buildIndex) {
    auto& list = buildList();
    if (buildIndex < 0 || buildIndex >= int(list.size())) {
        Log::Error(fmt::format("Scene with build index {} couldn't be loaded: the build list has {} scenes",
                               buildIndex, list.size()));
        return;
    }
    LoadScene(list[buildIndex]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    Pending p;
    p.name = Resolve(name);
    p.async = true;
    p.op = std::make_shared<AsyncOperation>();
    // Copied before the move below empties p; the caller and the queue then share one operation.
    auto op = p.op;
    pending_.push_back(std::move(p));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto& list = buildList();
    if (buildIndex < 0 || buildIndex >= int(list.size())) {
        Log::Error(fmt::format("Scene with build index {} couldn't be loaded: the build list has {} scenes",
                               buildIndex, list.size()));
        // An already failed operation is returned rather than null, so callers can check it like
        // any other; its completed callback is not called.
        auto op = std::make_shared<AsyncOperation>();
        op->failed = true;
        op->error = "no such build index";
        return op;
    }
    return LoadSceneAsync(list[buildIndex]);
}

// Follows one alias step only. The result may refer to the argument itself, so it must not outlive
// it.
const std::string& SceneManager::Resolve(const std::string& name) const {
    auto it = aliases_.find(name);
    return it != aliases_.end() ? it->second : name;
}

std::optional<std::string> SceneManager::ReadSceneText(const std::string& name, std::string& error,
                                                       std::string& file) {
    if (!SafeSceneName(name)) {
        error = "Scene '" + name + "' couldn't be loaded: not a valid scene name";
        return std::nullopt;
    }
    // Providers are asked in order and the first to return text wins, even over a file on disk.
    for (auto& provider : providers_)
        if (auto text = provider(name)) {
            file = name + ".scene.json";
            return text;
        }
    std::string folder = scenesFolder_.empty() ? Paths::ScenesPath() : scenesFolder_;
    file = folder + "/" + name + ".scene.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "Scene '" + name + "' couldn't be loaded: no scene file " + file;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One step per frame, so a loading screen can show the progress: read (0.3), parse (0.6), ready (0.9).
bool SceneManager::Advance(Pending& p) {
    // A stage that fails breaks out of the switch with this set and reaches the shared failure
    // code below it.
    std::string error;
    switch (p.stage) {
        case 0: {
            std::string file;
            auto text = ReadSceneText(p.name, error, file);
            if (!text) break;
            p.text = std::move(*text);
            p.document = std::make_unique<SceneDocument>();
            p.document->file = file;
            p.stage = 1;
            p.op->progress = 0.3f;
            return false;
        }
        case 1: {
            auto doc = ParseSceneDocument(p.text, p.document->file, error);
            if (!doc) break;
            *p.document = std::move(*doc);
            // Set after the move above, which replaces the whole document.
            p.document->name = p.name;
            p.text.clear();
            p.stage = 2;
            p.op->progress = 0.6f;
            return false;
        }
        case 2:
            p.stage = 3;
            p.op->progress = 0.9f;
            return false;
        default:
            return true;
    }
    Log::Error(error);
    p.op->failed = true;
    p.op->error = error;
    p.stage = -1;
    return false;
}

void SceneManager::ProcessPending() {
    if (pending_.empty()) return;
    // An asynchronous load that reached 0.9 in an earlier frame activates now, if allowed, so a loading
    // screen gets to show the full bar for a frame. A synchronous load completes in one go. At most one
    // scene activates per frame; a later request waits for the next.
    for (std::size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        // Noted before advancing, so an asynchronous load that becomes ready in this call is held
        // until a later one: its calls give 0.3, 0.6, 0.9, then activation.
        bool wasReady = p.stage == 3;
        if (!p.async)
            while (p.stage >= 0 && p.stage < 3) Advance(p);
        else if (p.stage >= 0 && p.stage < 3)
            Advance(p);
        if (p.stage < 0) {
            // The operation is kept alive past the erase, and the callback runs last because it
            // may queue another load and so move the entries p refers to.
            auto op = p.op;
            pending_.erase(pending_.begin() + i);
            if (op->completed) op->completed(*op);
            continue;
        }
        if (p.stage == 3 && (!p.async || wasReady) && (!p.async || p.op->allowSceneActivation)) {
            // Taken out of the queue first, since code run during activation may request further
            // loads and reallocate pending_.
            Pending ready = std::move(p);
            pending_.erase(pending_.begin() + i);
            Activate(ready);
            return;
        }
        // A load still in progress or not allowed to activate is stepped over, so it does not hold
        // up later requests.
        ++i;
    }
}

bool SceneManager::Activate(Pending& p) {
    auto scene = std::make_unique<Scene>(p.name, BuildIndexOf(p.name));
    std::string error;
    // Built before anything is destroyed, so a failure here leaves the old scene active. No roots
    // and no error is a valid empty scene.
    auto roots = BuildObjects(engine_, *p.document, scene.get(), nullptr, error);
    if (roots.empty() && !error.empty()) {
        Log::Error(error);
        p.op->failed = true;
        p.op->error = error;
        if (p.op->completed) p.op->completed(*p.op);
        return false;
    }
    // Single mode: everything but the kept objects goes.
    if (active_) {
        auto& old = active_->roots_;
        while (!old.empty()) engine_.DestroyImmediate(old.back().get());
    }
    // The new scene becomes active before its objects wake, so their startup code already sees its
    // name as the active one.
    active_ = std::move(scene);
    for (auto* r : roots) engine_.ActivateTree(*r);
    p.op->progress = 1.0f;
    p.op->isDone = true;
    if (p.op->completed) p.op->completed(*p.op);
    return true;
}

// Returns false if reading, parsing or building fails, with the old scene untouched. On success
// the old scene's objects are already gone on return, so pointers to them must not be used
// afterwards.
bool SceneManager::LoadSceneNow(const std::string& name) {
    Pending p;
    p.name = Resolve(name);
    p.op = std::make_shared<AsyncOperation>();
    while (p.stage >= 0 && p.stage < 3) Advance(p);
    if (p.stage < 0) return false;
    return Activate(p);
}

}  // namespace engine
