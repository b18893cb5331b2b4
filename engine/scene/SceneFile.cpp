#include "engine/scene/SceneFile.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace engine {

// Builds trees without lifecycle calls; a friend of SceneObject.
class SceneBuilder {
public:
    SceneBuilder(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

    std::unique_ptr<SceneObject> Build(const Json& spec, SceneObject* parent) {
        if (!spec.is_object()) {
            ctx_.Fail(ctx_.Where() + ": expected an object, found " + JsonKind(spec));
            return nullptr;
        }
        static const std::string kDefaultName = "New Game Object";
        const std::string* name = &kDefaultName;
        if (auto it = spec.find("name"); it != spec.end()) {
            if (!it->is_string()) {
                ctx_.Fail(ctx_.Where() + ": \"name\" must be a text");
                return nullptr;
            }
            name = &it->get_ref<const std::string&>();
        }
        LoadScope named(ctx_, "'", *name, "'");
        auto obj = std::make_unique<SceneObject>(engine_, *name);
        obj->parent_ = parent;
        Transform& t = obj->transform();
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "name" || k == "components" || k == "children") continue;
            LoadScope at(ctx_, "", k);
            bool ok = true;
            if (k == "tag") ok = Codec<std::string>::Read(v, obj->tag_, ctx_);
            else if (k == "layer") ok = Codec<int>::Read(v, obj->layer_, ctx_);
            else if (k == "active") ok = Codec<bool>::Read(v, obj->activeSelf_, ctx_);
            else if (k == "position") ok = Codec<Vec3>::Read(v, t.localPosition, ctx_);
            else if (k == "rotation") ok = Codec<Quat>::Read(v, t.localRotation, ctx_);
            else if (k == "scale") ok = Codec<Vec3>::Read(v, t.localScale, ctx_);
            else ok = ctx_.Fail(ctx_.Where() + ": unknown key");
            if (!ok) return nullptr;
        }
        if (auto it = spec.find("components"); it != spec.end()) {
            if (!it->is_array()) {
                ctx_.Fail(ctx_.Where() + ": \"components\" must be a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!BuildComponent((*it)[i], *obj, i)) return nullptr;
        }
        if (auto it = spec.find("children"); it != spec.end()) {
            if (!it->is_array()) {
                ctx_.Fail(ctx_.Where() + ": \"children\" must be a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                LoadScope at(ctx_, "", "children", "", long(i));
                auto child = Build((*it)[i], obj.get());
                if (!child) return nullptr;
                obj->children_.push_back(std::move(child));
            }
        }
        return obj;
    }

private:
    bool BuildComponent(const Json& spec, SceneObject& obj, std::size_t index) {
        LoadScope at(ctx_, "", "components", "", long(index));
        if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
            return ctx_.Fail(ctx_.Where() + ": a component needs a \"type\"");
        const std::string& type = spec["type"].get_ref<const std::string&>();
        const TypeInfo* info = Registry::Instance().Find(type);
        if (!info || !info->create) return ctx_.Fail(ctx_.Where() + ": unknown component type '" + type + "'");
        LoadScope named(ctx_, "", type);
        std::unique_ptr<Component> c = info->create();
        void* self = info->cast(c.get());
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type") continue;
            LoadScope field(ctx_, "field '", k, "'");
            if (k == "enabled") {
                bool enabled = true;
                if (!Codec<bool>::Read(it.value(), enabled, ctx_)) return false;
                c->enabled_ = enabled;
                continue;
            }
            const FieldInfo* f = info->FindField(k);
            if (!f) return ctx_.Fail(ctx_.Where() + ": unknown field");
            if (!f->read(self, it.value(), ctx_)) return false;
        }
        Component* raw = c.get();
        raw->object_ = &obj;
        raw->callbacks_ = info->callbacks;
        obj.components_.push_back(std::move(c));
        return true;
    }

public:
    static void Attach(std::unique_ptr<SceneObject> obj, Scene* scene, SceneObject* parent) {
        if (parent) {
            parent->children_.push_back(std::move(obj));
        } else {
            obj->scene_ = scene;
            scene->roots_.push_back(std::move(obj));
        }
    }

private:
    Engine& engine_;
    LoadContext& ctx_;
};

std::string DescribePosition(std::string_view text, std::size_t byteOffset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < text.size() && i < byteOffset; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    // nlohmann reports the offset one past the offending character.
    if (col > 1) --col;
    return std::to_string(line) + ":" + std::to_string(col);
}

std::optional<SceneDocument> ParseSceneDocument(std::string_view text, std::string file, std::string& error) {
    SceneDocument doc;
    doc.file = file;
    try {
        doc.json = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("parse error");
        auto colon = what.find(": ", pos == std::string::npos ? 0 : pos);
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        error = file + ":" + DescribePosition(text, e.byte) + ": broken JSON: " + reason;
        return std::nullopt;
    }
    if (!doc.json.is_object() || !doc.json.contains("objects") || !doc.json["objects"].is_array()) {
        error = file + ": not a scene or template file (needs an object with an \"objects\" list)";
        return std::nullopt;
    }
    for (auto it = doc.json.begin(); it != doc.json.end(); ++it)
        if (it.key() != "objects" && it.key() != "name") {
            error = file + ": unknown key '" + it.key() + "' at the top level";
            return std::nullopt;
        }
    if (doc.json.contains("name") && doc.json["name"].is_string()) doc.name = doc.json["name"].get<std::string>();
    return doc;
}

std::optional<SceneDocument> ReadSceneDocument(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseSceneDocument(ss.str(), path, error);
}

std::vector<SceneObject*> BuildObjects(Engine& engine, const SceneDocument& doc, Scene* scene, SceneObject* parent,
                                       std::string& error) {
    LoadContext ctx;
    ctx.file = doc.file;
    ctx.engine = &engine;
    std::vector<std::unique_ptr<SceneObject>> built;
    const Json& objects = doc.json["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        LoadScope at(ctx, "", "objects", "", long(i));
        SceneBuilder builder(engine, ctx);
        auto obj = builder.Build(objects[i], parent);
        if (!obj) break;
        ctx.roots.push_back(obj.get());
        built.push_back(std::move(obj));
    }
    if (!ctx.failed()) ctx.ResolveDeferred();
    if (ctx.failed()) {
        error = doc.file + ": " + ctx.error;
        return {};
    }
    std::vector<SceneObject*> roots;
    for (auto& obj : built) {
        roots.push_back(obj.get());
        SceneBuilder::Attach(std::move(obj), scene, parent);
    }
    return roots;
}

SceneObject* Instantiate(Engine& engine, const SceneDocument& templ, SceneObject* parent) {
    std::string error;
    if (templ.json["objects"].size() != 1) {
        Log::Error(templ.file + ": a template must have exactly one root object");
        return nullptr;
    }
    Scene* scene = parent ? nullptr : engine.scenes().activeScene();
    if (!parent && !scene) {
        // No scene yet: CreateObject makes the default one.
        SceneObject* probe = engine.CreateObject("probe");
        scene = probe->scene();
        engine.DestroyImmediate(probe);
    }
    auto roots = BuildObjects(engine, templ, scene, parent, error);
    if (roots.empty()) {
        Log::Error(error);
        return nullptr;
    }
    engine.ActivateTree(*roots[0]);
    return roots[0];
}

}  // namespace engine
