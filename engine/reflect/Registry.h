#pragma once
// The registry of component types: makes a component by type name, sets its fields from JSON and
// calls its operations by name. Types are added once at start-up (RegisterEngineComponents and the
// app's own registration list).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/reflect/Schema.h"

namespace engine {

class Registry {
public:
    static Registry& Instance();

    template <typename T>
    void Add(const std::string& name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* FindFor(const Component& c) const;
    // The component's type is `typeName` or derives from a described type of that name.
    bool IsA(const Component& c, std::string_view typeName) const;
    // First component on `o` that IsA `typeName`.
    Component* FindComponent(const SceneObject& o, std::string_view typeName) const;

    // Calls an operation by name; `arg` null means none. Returns false (and logs unless quiet) when the
    // type has no such operation or the argument does not fit.
    bool Call(Component& c, std::string_view op, const Json* arg, bool quiet = false) const;
    // Calls an operation that takes an object (or one of its components) with `arg`. Logs and returns
    // false when there is no such operation or `arg` does not fit it.
    bool CallWithObject(Component& c, std::string_view op, SceneObject& arg) const;
    bool SetField(Component& c, std::string_view field, const Json& value, LoadContext& ctx) const;
    Json GetField(const Component& c, std::string_view field) const;

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <typename T>
void Registry::Add(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (byName_.count(name)) return;
    auto info = std::make_unique<TypeInfo>();
    info->type = typeid(T);
    Schema<T> s(*info);
    T::Describe(s);
    info->name = name;
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    info->callbacks = Component::CallbacksOf<T>();
    byType_[info->type] = info.get();
    byName_[name] = std::move(info);
}

// Registers the engine's own components (UI, audio, views, ...).
void RegisterEngineComponents();

}  // namespace engine
