#include "engine/reflect/Registry.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::FindFor(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
}

bool Registry::IsA(const Component& c, std::string_view typeName) const {
    const TypeInfo* t = FindFor(c);
    if (!t) return false;
    if (t->name == typeName) return true;
    for (auto& b : t->bases) {
        auto it = byType_.find(b);
        if (it != byType_.end() && it->second->name == typeName) return true;
    }
    return false;
}

Component* Registry::FindComponent(const SceneObject& o, std::string_view typeName) const {
    for (auto& c : o.components())
        if (IsA(*c, typeName)) return c.get();
    return nullptr;
}

bool Registry::Call(Component& c, std::string_view op, const Json* arg, bool quiet) const {
    const TypeInfo* t = FindFor(c);
    const OpInfo* o = t ? t->FindOp(op, arg != nullptr) : nullptr;
    if (!o) {
        if (!quiet) Log::Error(fmt::format("{} on '{}' has no operation '{}'", t ? t->name : c.TypeName(), c.object().Path(), op));
        return false;
    }
    // A path given for an object argument is read as in the file the component came from: it starts at
    // one of the component's object's ancestors (the nearest that has it), or else at a scene's root.
    if (o->callWithObject && arg && arg->is_string() && !arg->get_ref<const std::string&>().empty()) {
        LoadContext paths;
        paths.engine = &c.engine();
        for (SceneObject* up = &c.object(); up; up = up->parent()) paths.roots.push_back(up);
        SceneObject* named = paths.Resolve(arg->get_ref<const std::string&>());
        if (!named) {
            if (!quiet)
                Log::Error(
                    fmt::format("{}.{}: no object at path '{}'", t->name, op, arg->get<std::string>()));
            return false;
        }
        if (quiet && !o->acceptsObject(*named)) return false;
        return CallWithObject(c, op, *named);
    }
    LoadContext ctx;
    ctx.engine = &c.engine();
    ctx.Push(fmt::format("{}.{}", t->name, op));
    void* self = t->cast(&c);
    bool ok = o->call(self, o->arity >= 1 ? arg : nullptr, ctx);
    if (!ok && !quiet) Log::Error(ctx.error.empty() ? fmt::format("{}.{} failed", t->name, op) : ctx.error);
    return ok;
}

bool Registry::CallWithObject(Component& c, std::string_view op, SceneObject& arg) const {
    const TypeInfo* t = FindFor(c);
    const OpInfo* o = t ? t->FindOp(op, true) : nullptr;
    if (!o || !o->callWithObject) {
        Log::Error(fmt::format("{} on '{}' has no operation '{}' that takes an object",
                               t ? t->name : c.TypeName(), c.object().Path(), op));
        return false;
    }
    if (!o->acceptsObject(arg)) {
        Log::Error(
            fmt::format("{}.{}: '{}' lacks the component the operation takes", t->name, op, arg.Path()));
        return false;
    }
    o->callWithObject(t->cast(&c), arg);
    return true;
}

bool Registry::SetField(Component& c, std::string_view field, const Json& value, LoadContext& ctx) const {
    const TypeInfo* t = FindFor(c);
    const FieldInfo* f = t ? t->FindField(field) : nullptr;
    if (!f) return ctx.Fail(ctx.Where() + ": unknown field '" + std::string(field) + "'");
    return f->read(t->cast(&c), value, ctx);
}

Json Registry::GetField(const Component& c, std::string_view field) const {
    const TypeInfo* t = FindFor(c);
    const FieldInfo* f = t ? t->FindField(field) : nullptr;
    if (!f) return nullptr;
    return f->write(t->cast(const_cast<Component*>(&c)));
}

}  // namespace engine
