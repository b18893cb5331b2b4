/*
 * Holds a scene's name, build index and root objects, which it owns; outsiders get read access and
 * the friend classes do the changing.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class SceneManager;
    friend class SceneBuilder;
    std::string name_;
    // Stays -1 for a scene whose name is not in the build list.
    int buildIndex_ = -1;
    bool loaded_ = true;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
