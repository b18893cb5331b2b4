#pragma once
// Scene files (assets/scenes/*.scene.json) and object templates (*.template.json) share one format:
//
//   { "objects": [ { "name": "Canvas", "tag": "Untagged", "layer": 5, "active": true,
//                    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "Text", "text": "Hello" } ],
//                    "children": [ ... ] } ] }
//
// A template has exactly one root object. Component fields sit beside "type" (and "enabled");
// references to objects are paths from a root of the same file ("Canvas/Popup"). Errors name the file
// and the position (line and column for broken JSON, the path through the objects otherwise).
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneObject;

class JsonTree;

struct SceneDocument {
    std::string name;  // scene name, or the template's root object name
    std::string file;  // where it came from, for messages
    // The parsed text, read-only and shared by copies of the document. A document made in code leaves
    // it null and fills `json` instead ({"objects": [...]}), which is read the same way.
    std::shared_ptr<const JsonTree> tree;
    nlohmann::json json;
};

// Parses text; nullopt with `error` set ("file:line:col: message") when it is not a scene document.
std::optional<SceneDocument> ParseSceneDocument(std::string_view text, std::string file, std::string& error);
std::optional<SceneDocument> ReadSceneDocument(const std::string& path, std::string& error);

// Builds the objects of `doc` as roots of `scene` (or under `parent`), references resolved, no
// lifecycle called yet; returns the roots. On error nothing is left behind and `error` is set.
std::vector<SceneObject*> BuildObjects(Engine& engine, const SceneDocument& doc, Scene* scene,
                                       SceneObject* parent, std::string& error);

// Makes a live copy of a template under `parent` (nullptr: a root of the active scene) and runs
// Awake/OnEnable. Logs and returns nullptr on error.
SceneObject* Instantiate(Engine& engine, const SceneDocument& templ, SceneObject* parent = nullptr);

// A live copy of `source` and everything below it under `parent` (null: a root of the active scene),
// with the same components and field values; references inside the copied tree point into the copy.
// Listeners added in code are not copied. Logs and returns null when the copy cannot be made.
SceneObject* CloneObject(SceneObject& source, SceneObject* parent);

// "file:line:col" for a byte offset into text.
std::string DescribePosition(std::string_view text, std::size_t byteOffset);

}  // namespace engine
