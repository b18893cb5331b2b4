#pragma once
// Reflection. Each component or record type describes itself once:
//
//   static void Describe(Schema<Slider>& s) {
//       s.field("value", &Slider::value).field("onValueChanged", &Slider::onValueChanged);
//       s.op("SetValue", &Slider::SetValue);
//   }
//
// Fields are read from and written to the JSON files; operations (zero or one argument, any return
// type, which is dropped) are what click lists, animation events and scripts call by name.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/reflect/Codec.h"

namespace engine {

struct FieldInfo {
    std::string name;
    std::function<bool(void* target, const Json& value, LoadContext& ctx)> read;
    std::function<Json(const void* target)> write;
};

struct OpInfo {
    std::string name;
    int arity = 0;  // 2: the two arguments come as one array
    // `arg` is null for operations without an argument.
    std::function<bool(void* target, const Json* arg, LoadContext& ctx)> call;
    // Only for an argument that refers to a scene object or to one of its components: whether `o` can
    // be that argument (it is the object, or carries a component of the parameter's type), and the
    // call with it. Bindings name such an argument by the object's path.
    std::function<bool(const SceneObject& o)> acceptsObject;
    std::function<void(void* target, SceneObject& o)> callWithObject;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::type_index> bases;  // described base types, nearest first
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Components only.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> cast;  // Component* → T* as void*, null when not a T
    std::uint8_t callbacks = 0;

    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n, bool withArgument) const;
};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <typename T>
class Schema {
public:
    explicit Schema(TypeInfo& info) : info_(info) {}

    template <typename V>
    Schema& field(const char* name, V T::*member) {
        info_.fields.push_back(
            {name,
             [member](void* t, const Json& j, LoadContext& ctx) { return Codec<V>::Read(j, static_cast<T*>(t)->*member, ctx); },
             [member](const void* t) { return Codec<V>::Write(static_cast<const T*>(t)->*member); }});
        return *this;
    }

    template <typename R>
    Schema& op(const char* name, R (T::*fn)()) {
        info_.ops.push_back({name, 0, [fn](void* t, const Json*, LoadContext&) {
                                 (static_cast<T*>(t)->*fn)();
                                 return true;
                             },
                             {},
                             {}});
        return *this;
    }
    template <typename R>
    Schema& op(const char* name, R (T::*fn)() const) {
        info_.ops.push_back({name, 0, [fn](void* t, const Json*, LoadContext&) {
                                 (static_cast<const T*>(t)->*fn)();
                                 return true;
                             },
                             {},
                             {}});
        return *this;
    }
    template <typename R, typename A>
    Schema& op(const char* name, R (T::*fn)(A)) {
        info_.ops.push_back({name, 1, [fn](void* t, const Json* arg, LoadContext& ctx) {
                                 std::decay_t<A> value{};
                                 if (!arg) return ctx.Fail(ctx.Where() + ": operation needs an argument");
                                 if (!Codec<std::decay_t<A>>::Read(*arg, value, ctx)) return false;
                                 (static_cast<T*>(t)->*fn)(value);
                                 return true;
                             },
                             {},
                             {}});
        using V = std::decay_t<A>;
        if constexpr (IsRef<V>::value) {
            using Target = typename IsRef<V>::Target;
            OpInfo& o = info_.ops.back();
            o.acceptsObject = [](const SceneObject& obj) {
                if constexpr (std::is_same_v<Target, SceneObject>) return true;
                else return obj.GetComponent<Target>() != nullptr;
            };
            o.callWithObject = [fn](void* t, SceneObject& obj) {
                if constexpr (std::is_same_v<Target, SceneObject>) (static_cast<T*>(t)->*fn)(V(&obj));
                else (static_cast<T*>(t)->*fn)(V(obj.GetComponent<Target>()));
            };
        }
        return *this;
    }

    // Two arguments, bound in files as one array argument: "arg": [true, false].
    template <typename R, typename A, typename B>
    Schema& op(const char* name, R (T::*fn)(A, B)) {
        info_.ops.push_back({name, 2, [fn](void* t, const Json* arg, LoadContext& ctx) {
                                 if (!arg || !arg->is_array() || arg->size() != 2)
                                     return ctx.Fail(ctx.Where() +
                                                     ": operation needs two arguments, as [first, second]");
                                 std::decay_t<A> a{};
                                 std::decay_t<B> b{};
                                 if (!Codec<std::decay_t<A>>::Read((*arg)[0], a, ctx)) return false;
                                 if (!Codec<std::decay_t<B>>::Read((*arg)[1], b, ctx)) return false;
                                 (static_cast<T*>(t)->*fn)(a, b);
                                 return true;
                             },
                             {}, {}});
        return *this;
    }

    // Takes over the fields and operations of a described base type.
    template <typename B>
    Schema& base() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo b;
        Schema<B> bs(b);
        B::Describe(bs);
        info_.bases.push_back(typeid(B));
        for (auto& bb : b.bases) info_.bases.push_back(bb);
        for (auto& f : b.fields) {
            auto read = f.read;
            auto write = f.write;
            info_.fields.push_back({f.name,
                                    [read](void* t, const Json& j, LoadContext& ctx) {
                                        return read(static_cast<B*>(static_cast<T*>(t)), j, ctx);
                                    },
                                    [write](const void* t) { return write(static_cast<const B*>(static_cast<const T*>(t))); }});
        }
        for (auto& o : b.ops) {
            auto call = o.call;
            info_.ops.push_back({o.name, o.arity, [call](void* t, const Json* arg, LoadContext& ctx) {
                                     return call(static_cast<B*>(static_cast<T*>(t)), arg, ctx);
                                 },
                                 {},
                                 {}});
            if (auto withObject = o.callWithObject) {
                info_.ops.back().acceptsObject = o.acceptsObject;
                info_.ops.back().callWithObject = [withObject](void* t, SceneObject& obj) {
                    withObject(static_cast<B*>(static_cast<T*>(t)), obj);
                };
            }
        }
        return *this;
    }

private:
    TypeInfo& info_;
};

template <typename T>
const TypeInfo& RecordInfo() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.type = typeid(T);
        Schema<T> s(i);
        T::Describe(s);
        return i;
    }();
    return info;
}

template <typename T>
bool Codec<Ref<T>>::Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    v.Reset();
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return true;
    if (!j.is_string()) return ctx.Fail(ctx.Where() + ": expected a path to an object, found " + JsonKind(j));
    Ref<T>* slot = &v;
    ctx.Defer(j.get<std::string>(), [slot](SceneObject& o) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            slot->Reset(&o);
            return true;
        } else {
            T* c = o.GetComponent<T>();
            slot->Reset(c);
            return c != nullptr;
        }
    });
    return true;
}

template <typename T>
Json Codec<Ref<T>>::Write(const Ref<T>& v) {
    T* t = v.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return t->Path();
    else return t->object().Path();
}

}  // namespace engine
