#pragma once
// Events with bindings set in scene files (a button's click list, a slider's change list) and
// listeners added in code. A binding calls an operation by name on a component of a target object:
//   {"target": "Canvas/Panel", "component": "FirstRun", "op": "DoneFirstRun"}
//   {"target": "Canvas/Panel", "component": "LoadingScreen", "op": "ChangeCurrentButton", "arg": "Dino"}
// "component": "SceneObject" reaches the object itself (operation "SetActive" with true or false).
// An event that carries a value (a slider's) passes it to bindings that give no "arg" of their own.
// An operation that takes an object (or one of its components) is given the object's path as "arg":
//   {"target": "Panel", "component": "ObjectOutlineSelection", "op": "ChangeOutline", "arg": "Model/Wings"}
// The path is resolved when the file is read; one that names no fitting object is logged then, and
// the call is skipped.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine {

struct EventBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string op;
    std::optional<Json> arg;
    // Set when the file's "arg" is a path for an operation that takes an object: `argObject` is what
    // the path named (none when it named nothing fitting; the call is then skipped).
    bool argNamesObject = false;
    Ref<SceneObject> argObject;
};

// Calls one binding; `value` is the event's own value, if any. Logs and returns false on failure.
bool InvokeBinding(const EventBinding& b, const Json* value);

template <typename... Args>
class BasicEvent {
public:
    static_assert(sizeof...(Args) <= 1, "events carry at most one value");
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetPersistentEventCount() const { return int(bindings.size()); }

    void Invoke(Args... args) const {
        // Copies: a called operation may change this event.
        auto bindingsCopy = bindings;
        auto listenersCopy = listeners_;
        if constexpr (sizeof...(Args) == 1) {
            Json value = (Json(args), ...);
            for (auto& b : bindingsCopy) InvokeBinding(b, &value);
        } else {
            for (auto& b : bindingsCopy) InvokeBinding(b, nullptr);
        }
        for (auto& l : listenersCopy) l(args...);
    }

    std::vector<EventBinding> bindings;

private:
    std::vector<Listener> listeners_;
};

using Event = BasicEvent<>;

template <>
struct Codec<EventBinding> {
    static bool Read(const Json& j, EventBinding& b, LoadContext& ctx);
    static Json Write(const EventBinding& b);
};

template <typename... Args>
struct Codec<BasicEvent<Args...>> {
    static bool Read(const Json& j, BasicEvent<Args...>& e, LoadContext& ctx) {
        return Codec<std::vector<EventBinding>>::Read(j, e.bindings, ctx);
    }
    static Json Write(const BasicEvent<Args...>& e) { return Codec<std::vector<EventBinding>>::Write(e.bindings); }
};

}  // namespace engine
