/*
 * Copies an object by writing it and its descendants as a scene document in memory and
 * instantiating that document. Writer recurses through the children and passes each field value
 * through Keep, which turns references into paths that make sense inside the copy, or drops them.
 * The copy shares no component with the original, as everything passes through JSON.
 */
#include "engine/scene/ObjectCopy.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

namespace engine {

namespace {

class Writer {
  public:
    explicit Writer(const SceneObject& root) : root_(root), rootPath_(root.Path()) {}

    Json Object(const SceneObject& o) {
        const Transform& t = o.transform();
        Json j{{"name", o.name()},
               {"tag", o.tag()},
               {"layer", o.layer()},
               {"active", o.activeSelf()},
               {"position", Codec<Vec3>::Write(t.localPosition)},
               {"rotation", Codec<Quat>::Write(t.localRotation)},
               {"scale", Codec<Vec3>::Write(t.localScale)}};
        Json components = Json::array();
        for (auto& c : o.components()) {
            const TypeInfo* info = Registry::Instance().FindFor(*c);
            // A component whose type is not registered, or has no create function there, is left
            // out of the copy without a message.
            if (!info || !info->create) continue;
            Json entry{{"type", info->name}, {"enabled", c->enabled()}};
            for (auto& f : info->fields) {
                Json v = Registry::Instance().GetField(*c, f.name);
                if (Keep(v)) entry[f.name] = std::move(v);
            }
            components.push_back(std::move(entry));
        }
        j["components"] = std::move(components);
        Json children = Json::array();
        for (auto& child : o.children()) children.push_back(Object(*child));
        j["children"] = std::move(children);
        return j;
    }

  private:
    // A path to an object of the copied tree becomes a path within the copy; a path to any other live
    // object is a reference outside it, which the copy leaves out.
    bool Rewrite(Json& v) {
        if (!v.is_string()) return true;
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) return true;
        SceneObject* target = root_.engine().Find(s);
        // A result from Find is not enough: the string counts as a reference only if it is exactly
        // the target's path.
        if (!target || target->Path() != s) return true;  // plain text
        if (target == &root_ || target->IsChildOf(root_)) {
            // Swaps the root's path for its bare name: with root path World/Enemy and name Enemy,
            // World/Enemy/Gun becomes Enemy/Gun.
            v = root_.name() + s.substr(rootPath_.size());
            return true;
        }
        return false;
    }

    // An array is itself kept, minus the elements that point outside: of three references with the
    // middle one outside, two remain and the third moves to index 1. An element object that has a
    // target is judged by that alone.
    bool Keep(Json& v) {
        if (v.is_array()) {
            Json kept = Json::array();
            for (auto& e : v) {
                if (e.is_object() && e.contains("target")) {
                    if (Rewrite(e["target"])) kept.push_back(e);
                } else if (Rewrite(e)) {
                    kept.push_back(e);
                }
            }
            v = std::move(kept);
            return true;
        }
        return Rewrite(v);
    }

    const SceneObject& root_;
    std::string rootPath_;
};

}  // namespace

SceneObject* CopyObject(const SceneObject& original, SceneObject* parent) {
    SceneDocument doc;
    doc.name = original.name();
    doc.file = "(copy of " + original.Path() + ")";
    doc.json = Json{{"objects", Json::array({Writer(original).Object(original)})}};
    return Instantiate(original.engine(), doc, parent);
}

}  // namespace engine
