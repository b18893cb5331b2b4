#include "engine/reflect/Event.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace engine {

bool InvokeBinding(const EventBinding& b, const Json* value) {
    SceneObject* target = b.target.get();
    if (!target) {
        Log::Warning(fmt::format("Event binding {}.{}: its target no longer exists", b.component, b.op));
        return false;
    }
    const Json* arg = b.arg ? &*b.arg : value;
    if (b.component == "SceneObject") {
        if (b.op == "SetActive" && arg && arg->is_boolean()) {
            target->SetActive(arg->get<bool>());
            return true;
        }
        Log::Error(fmt::format("Event binding on '{}': SceneObject has no operation '{}' with that argument", target->Path(), b.op));
        return false;
    }
    Component* c = Registry::Instance().FindComponent(*target, b.component);
    if (!c) {
        Log::Error(fmt::format("Event binding: '{}' has no component {}", target->Path(), b.component));
        return false;
    }
    if (b.argNamesObject) {
        SceneObject* argument = b.argObject.get();
        if (!argument) {
            Log::Error(fmt::format(
                "Event binding {}.{} on '{}': its argument {} names no fitting object; the call is skipped",
                b.component, b.op, target->Path(), b.arg ? b.arg->dump() : "(none)"));
            return false;
        }
        return Registry::Instance().CallWithObject(*c, b.op, *argument);
    }
    // A value-carrying event may be bound to an operation that takes nothing.
    const TypeInfo* t = Registry::Instance().FindFor(*c);
    if (!b.arg && value && t && t->FindOp(b.op, true) == nullptr) arg = nullptr;
    return Registry::Instance().Call(*c, b.op, arg);
}

bool Codec<EventBinding>::Read(const Json& j, EventBinding& b, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Fail(ctx.Where() + ": expected a binding {\"target\", \"component\", \"op\"}, found " + JsonKind(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "component" && k != "op" && k != "arg")
            return ctx.Fail(ctx.Where() + ": unknown key '" + k + "' in an event binding");
    }
    if (!j.contains("op") || !j["op"].is_string()) return ctx.Fail(ctx.Where() + ": an event binding needs \"op\"");
    if (!j.contains("component") || !j["component"].is_string())
        return ctx.Fail(ctx.Where() + ": an event binding needs \"component\"");
    b.op = j["op"].get<std::string>();
    b.component = j["component"].get<std::string>();
    if (j.contains("arg")) b.arg = j["arg"];
    if (!j.contains("target")) return ctx.Fail(ctx.Where() + ": an event binding needs \"target\"");
    if (!Codec<Ref<SceneObject>>::Read(j["target"], b.target, ctx)) return false;
    const TypeInfo* type = Registry::Instance().Find(b.component);
    const OpInfo* op = type ? type->FindOp(b.op, true) : nullptr;
    if (op && op->callWithObject && b.arg && b.arg->is_string() &&
        !b.arg->get_ref<const std::string&>().empty()) {
        b.argNamesObject = true;
        EventBinding* slot = &b;
        auto accepts = op->acceptsObject;
        LoadScope at(ctx, "argument of ", b.op);
        ctx.DeferOptional(b.arg->get<std::string>(), [slot, accepts](SceneObject& o) {
            if (!accepts(o)) return false;
            slot->argObject.Reset(&o);
            return true;
        });
    }
    return true;
}

Json Codec<EventBinding>::Write(const EventBinding& b) {
    Json j = {{"target", Codec<Ref<SceneObject>>::Write(b.target)}, {"component", b.component}, {"op", b.op}};
    if (b.arg) j["arg"] = *b.arg;
    return j;
}

}  // namespace engine
