/*
 * Turns scene text, or JSON made in code, into trees of live objects, and writes live objects back
 * to JSON so they can be copied. Text is parsed once into a shared read-only tree. BuildObjects
 * and Instantiate both hand its "objects" list to BuildRoots, which builds every root detached,
 * resolves references and only then attaches the roots to a scene or parent, so a failed load
 * changes neither. Instantiate goes on to activate its one root, while BuildObjects leaves that to
 * its caller. CloneObject writes the source to JSON, rewrites its inner paths and sends the result
 * through Instantiate.
 */
#include "engine/scene/SceneFile.h"

#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/JsonTree.h"

namespace engine {

namespace {

using Value = JsonTree::Value;

// Field values reach the codecs as nlohmann::json. A text or a number reuses one value of its kind, so
// it costs no allocation once the text buffer has grown; codecs copy what they keep.
class FieldValues {
  public:
    // The reference returned points at a member that the next call may overwrite, so use it up
    // before asking for another value. Kinds without a case of their own are converted in full
    // through ToJson.
    const Json& Of(Value v) {
        switch (v.kind()) {
            case JsonTree::Kind::String:
                text_.get_ref<std::string&>().assign(v.text());
                return text_;
            case JsonTree::Kind::Float:
                float_.get_ref<double&>() = v.number<double>();
                return float_;
            case JsonTree::Kind::Unsigned:
                unsigned_.get_ref<std::uint64_t&>() = v.number<std::uint64_t>();
                return unsigned_;
            case JsonTree::Kind::Boolean:
                return v.boolean() ? true_ : false_;
            default:
                other_ = v.ToJson();
                return other_;
        }
    }

  private:
    // The starting values fix the type each Json holds. get_ref throws on any other type, so these
    // three must never be assigned a value of another kind.
    Json text_ = "";
    Json float_ = 0.0;
    Json unsigned_ = std::uint64_t(0);
    const Json true_ = true, false_ = false;
    Json other_;
};

// [x, y, z] of plain numbers, read as Codec<Vec3> reads them; anything else goes to the codec itself,
// which words the error.
bool IsThreeNumbers(Value v) {
    // The size is checked before the elements are indexed, so shorter lists stop here.
    return v.isArray() && v.size() == 3 && v[0].isNumber() && v[1].isNumber() && v[2].isNumber();
}
// Call only after IsThreeNumbers(v) has returned true; nothing is checked again here.
Vec3 ThreeNumbers(Value v) {
    return Vec3(v[0].number<float>(), v[1].number<float>(), v[2].number<float>());
}

}  // namespace

// Builds trees without lifecycle calls; a friend of SceneObject.
class SceneBuilder {
  public:
    // Both references are kept, so the engine and the context must outlive the builder.
    SceneBuilder(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

    // Builds one object and, by recursion, everything below it. Null means the error is already in
    // ctx_; the unfinished object and the children it owns are then freed on the way out. The
    // result knows its parent, but the parent does not hold it yet: the recursive caller adds
    // children, and Attach adds roots.
    std::unique_ptr<SceneObject> Build(Value entry, SceneObject* parent) {
        if (!entry.isObject()) {
            ctx_.Fail(ctx_.Where() + ": expected an object, found " + JsonKind(entry.ToJson()));
            return nullptr;
        }
        // Static because `name` is only a view and may point at this text until the object is
        // made.
        static const std::string kDefaultName = "New Game Object";
        std::string_view name = kDefaultName;
        // The loop only notes these two, and they are built after it. In key order "components"
        // and "children" come before "layer" and "position", so building them on sight would run
        // ahead of the object's own settings.
        Value components, children;
        // Members come sorted by key, so "name" is found before the loop needs it.
        if (Value n = entry.Find("name")) {
            if (!n.isString()) {
                ctx_.Fail(ctx_.Where() + ": \"name\" must be a text");
                return nullptr;
            }
            name = n.text();
        }
        LoadScope named(ctx_, "'", name, "'");
        // The object lives on the heap, so the pointers that children, components and ctx.roots
        // take to it stay valid when the unique_ptr is moved.
        auto obj = std::make_unique<SceneObject>(engine_, std::string(name));
        obj->parent_ = parent;
        Transform& t = obj->transform();
        for (std::size_t i = 0; i < entry.size(); ++i) {
            std::string_view k = entry.key(i);
            Value v = entry.value(i);
            if (k == "name") continue;
            if (k == "components") {
                components = v;
                continue;
            }
            if (k == "children") {
                children = v;
                continue;
            }
            // While this scope lives, Where() includes the key, so an error from a codec also
            // tells which entry it came from.
            LoadScope at(ctx_, "", k);
            bool ok = true;
            if (k == "tag") {
                if (v.isString())
                    obj->tag_.assign(v.text());
                else
                    ok = ReadSlow(v, obj->tag_);
            } else if (k == "layer") {
                // Numbers are taken as the layer index and known names are looked up. A name
                // without a layer goes on to the codec, like any other kind of value.
                if (v.isWholeNumber())
                    obj->layer_ = int(v.number<long long>());
                else if (v.isString() && LayerMask::NameToLayer(v.text()) >= 0)
                    obj->layer_ = LayerMask::NameToLayer(v.text());
                else
                    ok = ReadSlow(v, obj->layer_);
            } else if (k == "active") {
                if (v.isBoolean())
                    obj->activeSelf_ = v.boolean();
                else
                    ok = ReadSlow(v, obj->activeSelf_);
            } else if (k == "position") {
                if (IsThreeNumbers(v))
                    t.localPosition = ThreeNumbers(v);
                else
                    ok = ReadSlow(v, t.localPosition);
            } else if (k == "rotation") {
                // Three numbers are Euler angles and are converted, since the transform keeps a
                // quaternion.
                if (IsThreeNumbers(v))
                    t.localRotation = QuatFromEuler(ThreeNumbers(v));
                else
                    ok = ReadSlow(v, t.localRotation);
            } else if (k == "scale") {
                if (IsThreeNumbers(v))
                    t.localScale = ThreeNumbers(v);
                else
                    ok = ReadSlow(v, t.localScale);
            } else {
                // An unknown key fails the whole load, so a misspelt "postion" is reported instead
                // of leaving the object at its default place.
                ok = ctx_.Fail(ctx_.Where() + ": unknown key");
            }
            if (!ok) return nullptr;
        }
        if (components) {
            if (!components.isArray()) {
                ctx_.Fail(ctx_.Where() + ": \"components\" must be a list");
                return nullptr;
            }
            obj->components_.reserve(components.size());
            for (std::size_t i = 0; i < components.size(); ++i)
                if (!BuildComponent(components[i], *obj, i)) return nullptr;
        }
        if (children) {
            if (!children.isArray()) {
                ctx_.Fail(ctx_.Where() + ": \"children\" must be a list");
                return nullptr;
            }
            obj->children_.reserve(children.size());
            for (std::size_t i = 0; i < children.size(); ++i) {
                LoadScope at(ctx_, "", "children", "", long(i));
                // The child gets its parent pointer now but joins children_ only once its whole
                // subtree has been built.
                auto child = Build(children[i], obj.get());
                if (!child) return nullptr;
                obj->children_.push_back(std::move(child));
            }
        }
        return obj;
    }

  private:
    // Copies the value into a Json for the codec. This costs an allocation for many values, so the
    // callers first try the usual form directly.
    template <typename T>
    bool ReadSlow(Value v, T& out) {
        Json j = v.ToJson();
        return Codec<T>::Read(j, out, ctx_);
    }

    // A scene repeats a few component types many times over.
    const TypeInfo* FindType(std::string_view type) {
        // Remembers just the last lookup: three "Text" components in a row ask the registry once,
        // while alternating types ask each time. A failed lookup is remembered as null too.
        if (type == lastTypeName_) return lastType_;
        lastType_ = Registry::Instance().Find(type);
        lastTypeName_.assign(type);
        return lastType_;
    }

    // Creates a component by its type name, fills its fields and adds it to `obj` as the last
    // step. Until then the local unique_ptr owns it, so an early return frees it. Fields the entry
    // does not mention keep the values that create() gave them.
    bool BuildComponent(Value entry, SceneObject& obj, std::size_t index) {
        LoadScope at(ctx_, "", "components", "", long(index));
        Value typeValue = entry.Find("type");
        if (!typeValue || !typeValue.isString())
            return ctx_.Fail(ctx_.Where() + ": a component needs a \"type\"");
        std::string_view type = typeValue.text();
        const TypeInfo* info = FindType(type);
        // A type that is registered but has no create function cannot be made from a file, and is
        // reported as unknown too.
        if (!info || !info->create)
            return ctx_.Fail(ctx_.Where() + ": unknown component type '" + std::string(type) + "'");
        LoadScope named(ctx_, "", type);
        std::unique_ptr<Component> c = info->create();
        // The field functions take an untyped pointer, so it has to be the one cast() gives for
        // this type, not the Component pointer itself.
        void* self = info->cast(c.get());
        for (std::size_t i = 0; i < entry.size(); ++i) {
            std::string_view k = entry.key(i);
            if (k == "type") continue;
            LoadScope field(ctx_, "field '", k, "'");
            // "enabled" is kept in the Component base and is not looked up among the type's
            // fields.
            if (k == "enabled") {
                bool enabled = true;
                Value v = entry.value(i);
                if (v.isBoolean())
                    enabled = v.boolean();
                else if (!ReadSlow(v, enabled))
                    return false;
                c->enabled_ = enabled;
                continue;
            }
            const FieldInfo* f = info->FindField(k);
            if (!f) return ctx_.Fail(ctx_.Where() + ": unknown field");
            // Fields are read in key order, before object_ is set below, so a reader cannot rely
            // on the component's owner.
            if (!f->read(self, values_.Of(entry.value(i)), ctx_)) return false;
        }
        Component* raw = c.get();
        raw->object_ = &obj;
        raw->callbacks_ = info->callbacks;
        obj.components_.push_back(std::move(c));
        return true;
    }

  public:
    // Takes ownership of a finished tree. Build has already set parent_, so only the owning list
    // is filled here. scene_ is set on roots alone, and `scene` may be null when there is a
    // parent.
    static void Attach(std::unique_ptr<SceneObject> obj, Scene* scene, SceneObject* parent) {
        if (parent) {
            parent->children_.push_back(std::move(obj));
        } else {
            obj->scene_ = scene;
            scene->roots_.push_back(std::move(obj));
        }
    }
    // Makes room for all new roots before the first is attached, so the push_backs in Attach need
    // no reallocation halfway through.
    static void ReserveRoots(Scene* scene, SceneObject* parent, std::size_t more) {
        if (parent)
            parent->children_.reserve(parent->children_.size() + more);
        else
            scene->roots_.reserve(scene->roots_.size() + more);
    }

  private:
    Engine& engine_;
    LoadContext& ctx_;
    FieldValues values_;
    std::string lastTypeName_;
    const TypeInfo* lastType_ = nullptr;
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

// Checks only the top level: an "objects" list and no keys besides that and "name". What is inside
// the list is checked later, when Build reads it.
std::optional<SceneDocument> ParseSceneDocument(std::string_view text, std::string file, std::string& error) {
    JsonTree::Error broken;
    auto tree = JsonTree::Parse(text, broken);
    if (!tree) {
        error = file + ":" + DescribePosition(text, broken.byte) + ": broken JSON: " + broken.reason;
        return std::nullopt;
    }
    Value root = tree->root();
    Value objects = root.Find("objects");
    if (!root.isObject() || !objects || !objects.isArray()) {
        error = file + ": not a scene or template file (needs an object with an \"objects\" list)";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < root.size(); ++i)
        if (root.key(i) != "objects" && root.key(i) != "name") {
            error = file + ": unknown key '" + std::string(root.key(i)) + "' at the top level";
            return std::nullopt;
        }
    SceneDocument doc;
    doc.file = std::move(file);
    // A "name" that is not a text is passed over, and doc.name stays empty. It is copied before
    // the tree is moved on the next line, because the values here were read from that tree.
    if (Value name = root.Find("name"); name && name.isString()) doc.name = name.text();
    doc.tree = std::make_shared<const JsonTree>(std::move(*tree));
    return doc;
}

std::optional<SceneDocument> ReadSceneDocument(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot read the file";
        return std::nullopt;
    }
    return ParseSceneDocument(text, path, error);
}

namespace {

// The tree to build from: the parsed one, or one made from the JSON of a document made in code.
std::shared_ptr<const JsonTree> TreeOf(const SceneDocument& doc) {
    // Hold the returned pointer for as long as values from the tree are in use: for a document
    // made in code it is the only owner.
    if (doc.tree) return doc.tree;
    return std::make_shared<const JsonTree>(JsonTree::FromJson(doc.json));
}

// The "objects" list; none, with `error` set, when the document has none.
Value DocumentObjects(const JsonTree& tree, const SceneDocument& doc, std::string& error) {
    // Parsed documents have passed this check already; one made in code gets it here for the first
    // time.
    Value objects = tree.root().Find("objects");
    if (objects && objects.isArray()) return objects;
    error = doc.file + ": not a scene or template file (needs an object with an \"objects\" list)";
    return {};
}

// An empty result can mean failure or an empty "objects" list. Only failure writes to `error`,
// which is not cleared here, so callers that need the difference should pass an empty text and
// look at it afterwards.
std::vector<SceneObject*> BuildRoots(Engine& engine, Value objects, const std::string& file, Scene* scene,
                                     SceneObject* parent, std::string& error) {
    LoadContext ctx;
    ctx.file = file;
    ctx.engine = &engine;
    // Owns the roots until all have succeeded; every return before the attaching loop destroys
    // them.
    std::vector<std::unique_ptr<SceneObject>> built;
    built.reserve(objects.size());
    ctx.roots.reserve(objects.size());
    SceneBuilder builder(engine, ctx);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        LoadScope at(ctx, "", "objects", "", long(i));
        auto obj = builder.Build(objects[i], parent);
        if (!obj) break;
        ctx.roots.push_back(obj.get());
        built.push_back(std::move(obj));
    }
    // A reference may name an object that comes later in the list, so resolving waits until
    // ctx.roots is complete. It can fail as well, hence the second test of failed().
    if (!ctx.failed()) ctx.ResolveDeferred();
    if (ctx.failed()) {
        error = file + ": " + ctx.error;
        return {};
    }
    std::vector<SceneObject*> roots;
    roots.reserve(built.size());
    SceneBuilder::ReserveRoots(scene, parent, built.size());
    for (auto& obj : built) {
        roots.push_back(obj.get());
        SceneBuilder::Attach(std::move(obj), scene, parent);
    }
    return roots;
}

}  // namespace

std::vector<SceneObject*> BuildObjects(Engine& engine, const SceneDocument& doc, Scene* scene,
                                       SceneObject* parent, std::string& error) {
    auto tree = TreeOf(doc);
    Value objects = DocumentObjects(*tree, doc, error);
    if (!objects) return {};
    return BuildRoots(engine, objects, doc.file, scene, parent, error);
}

SceneObject* Instantiate(Engine& engine, const SceneDocument& templ, SceneObject* parent) {
    std::string error;
    auto tree = TreeOf(templ);
    Value objects = DocumentObjects(*tree, templ, error);
    if (!objects) {
        Log::Error(error);
        return nullptr;
    }
    if (objects.size() != 1) {
        Log::Error(templ.file + ": a template must have exactly one root object");
        return nullptr;
    }
    // With a parent the scene is not needed, because Attach then uses only the parent.
    Scene* scene = parent ? nullptr : engine.scenes().activeScene();
    if (!parent && !scene) {
        // No scene yet: CreateObject makes the default one.
        SceneObject* probe = engine.CreateObject("probe");
        // The scene must be read from the probe before the probe is destroyed.
        scene = probe->scene();
        engine.DestroyImmediate(probe);
    }
    auto roots = BuildRoots(engine, objects, templ.file, scene, parent, error);
    // The list had exactly one entry, so an empty result here can only be a failure.
    if (roots.empty()) {
        Log::Error(error);
        return nullptr;
    }
    // Runs after attaching, so lifecycle code finds the object already in its place in the tree.
    engine.ActivateTree(*roots[0]);
    return roots[0];
}

namespace {

// Writes the same keys that Build reads, so a key added to one has to be added to the other.
Json ObjectJson(const SceneObject& o) {
    Json j = Json::object();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeSelf();
    const Transform& t = o.transform();
    j["position"] = Codec<Vec3>::Write(t.localPosition);
    j["rotation"] = Codec<Quat>::Write(t.localRotation);
    j["scale"] = Codec<Vec3>::Write(t.localScale);
    Json components = Json::array();
    const Registry& registry = Registry::Instance();
    for (const auto& c : o.components()) {
        const TypeInfo* info = registry.FindFor(*c);
        // A component that cannot be created by name is left out with a warning, and the rest of
        // the copy goes on.
        if (!info || !info->create) {
            Log::Warningf("A copy of '{}' leaves out its component {}, which files cannot name", o.Path(),
                          c->TypeName());
            continue;
        }
        Json cj = Json::object();
        cj["type"] = info->name;
        cj["enabled"] = c->enabled();
        const void* self = info->cast(c.get());
        // Fields share one JSON object with "type" and "enabled", so no described field may use
        // those names: it would overwrite the entry here, and BuildComponent would not treat it as
        // a field.
        for (const auto& f : info->fields) cj[f.name] = f.write(self);
        components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    Json children = Json::array();
    // Children waiting to be destroyed are not carried over into the copy.
    for (const auto& child : o.children())
        if (!child->destroyPending()) children.push_back(ObjectJson(*child));
    j["children"] = std::move(children);
    return j;
}

// References are written as paths from a root; those into the copied tree are turned into paths from
// the copy's own root, which the reader finds before anything outside.
void Remap(Json& j, const std::string& from, const std::string& to) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // With `from` "Canvas/Popup" and `to` "Popup", "Canvas/Popup/Title" becomes "Popup/Title".
        // The '/' test leaves "Canvas/PopupB" alone, which merely starts with the same letters.
        // The new text is complete before `j` is overwritten, which matters because `s` lives
        // inside `j`.
        if (s == from)
            j = to;
        else if (s.size() > from.size() && s.starts_with(from) && s[from.size()] == '/')
            j = to + s.substr(from.size());
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j) Remap(v, from, to);
    }
}

}  // namespace

// The JSON is finished before anything new is attached, so `parent` may be the source itself or
// lie below it without the copy containing itself.
SceneObject* CloneObject(SceneObject& source, SceneObject* parent) {
    Json root = ObjectJson(source);
    Remap(root, source.Path(), source.name());
    SceneDocument doc;
    doc.name = source.name();
    doc.file = "copy of " + source.Path();
    doc.json = Json::object();
    // A list of one, as Instantiate demands. doc.tree stays null, so TreeOf builds the tree from
    // this JSON.
    doc.json["objects"] = Json::array({std::move(root)});
    return Instantiate(source.engine(), doc, parent);
}

}  // namespace engine
