#pragma once
// How one C++ value type is read from and written to the engine's JSON files. Specialise
// engine::Codec<T> for a new type; records with `static void Describe(Schema<R>&)` and every type
// listed here work without one. Read returns false after ctx.Fail(...) with a message.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/LoadContext.h"

namespace engine {

using Json = nlohmann::json;

class SceneObject;
class Component;
template <typename T>
class Schema;
struct TypeInfo;

template <typename T, typename Enable = void>
struct Codec;

std::string JsonKind(const Json& j);

template <>
struct Codec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext& ctx) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<long long>() != 0;
        else if (j.is_string() && (j == "true" || j == "false")) v = j == "true";
        else return ctx.Fail(ctx.Where() + ": expected true or false, found " + JsonKind(j));
        return true;
    }
    static Json Write(const bool& v) { return v; }
};

// Whether a number read from a file can become a T without leaving T's range (which is undefined for
// a floating-point source and silently wraps for a whole one).
template <typename T>
bool FitsInteger(long long n) {
    return n >= (long long)std::numeric_limits<T>::min() &&
           (std::is_unsigned_v<T> ? (unsigned long long)n <= (unsigned long long)std::numeric_limits<T>::max()
                                  : n <= (long long)std::numeric_limits<T>::max());
}
inline bool FitsFloat(double d) {
    return !std::isfinite(d) || std::fabs(d) <= double(std::numeric_limits<float>::max());
}

template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (j.is_number_unsigned()) {
            auto n = j.get<unsigned long long>();
            if (n > (unsigned long long)std::numeric_limits<T>::max()) return OutOfRange(j, ctx);
            v = T(n);
        } else if (j.is_number_integer()) {
            auto n = j.get<long long>();
            if (!FitsInteger<T>(n)) return OutOfRange(j, ctx);
            v = T(n);
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            // 2^63 is the first double past long long; a whole double below it converts exactly.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != double((long long)d))
                return ctx.Fail(ctx.Where() + ": expected a whole number, found " + JsonKind(j));
            if (!FitsInteger<T>((long long)d)) return OutOfRange(j, ctx);
            v = T((long long)d);
        } else if (j.is_boolean()) {
            v = j.get<bool>() ? 1 : 0;
        } else if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            char* end = nullptr;
            errno = 0;
            long long parsed = std::strtoll(s.c_str(), &end, 10);
            if (s.empty() || *end) return ctx.Fail(ctx.Where() + ": expected a whole number, found \"" + s + "\"");
            if (errno == ERANGE || !FitsInteger<T>(parsed)) return OutOfRange(j, ctx);
            v = T(parsed);
        } else
            return ctx.Fail(ctx.Where() + ": expected a whole number, found " + JsonKind(j));
        return true;
    }
    static Json Write(const T& v) { return v; }

  private:
    static bool OutOfRange(const Json& j, LoadContext& ctx) {
        return ctx.Fail(ctx.Where() + ": " + JsonKind(j) + " is out of range (" +
                        std::to_string(std::numeric_limits<T>::min()) + " to " +
                        std::to_string(std::numeric_limits<T>::max()) + ")");
    }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (j.is_number()) {
            if (sizeof(T) < sizeof(double) && !FitsFloat(j.get<double>()))
                return ctx.Fail(ctx.Where() + ": " + JsonKind(j) + " is out of range");
            v = T(j.get<double>());
        } else if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            char* end = nullptr;
            double parsed = std::strtod(s.c_str(), &end);
            if (s.empty() || *end) return ctx.Fail(ctx.Where() + ": expected a number, found \"" + s + "\"");
            if (sizeof(T) < sizeof(double) && !FitsFloat(parsed))
                return ctx.Fail(ctx.Where() + ": \"" + s + "\" is out of range");
            v = T(parsed);
        } else
            return ctx.Fail(ctx.Where() + ": expected a number, found " + JsonKind(j));
        return true;
    }
    static Json Write(const T& v) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        long long n = 0;
        if (!Codec<long long>::Read(j, n, ctx)) return false;
        v = T(n);
        return true;
    }
    static Json Write(const T& v) { return (long long)v; }
};

template <>
struct Codec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (j.is_string()) v = j.get<std::string>();
        else if (j.is_null()) v.clear();
        else if (j.is_number() || j.is_boolean()) v = j.dump();
        else return ctx.Fail(ctx.Where() + ": expected a text, found " + JsonKind(j));
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <>
struct Codec<Json> {
    static bool Read(const Json& j, Json& v, LoadContext&) {
        v = j;
        return true;
    }
    static Json Write(const Json& v) { return v; }
};

bool ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const char* what);

template <>
struct Codec<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext& ctx) { return ReadFloats(j, &v.x, 2, ctx, "[x, y]"); }
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
    static bool Read(const Json& j, Vec3& v, LoadContext& ctx) { return ReadFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
    static bool Read(const Json& j, Vec4& v, LoadContext& ctx) { return ReadFloats(j, &v.x, 4, ctx, "[x, y, z, w]"); }
    static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
    static bool Read(const Json& j, Quat& v, LoadContext& ctx) {
        Vec3 e{};
        if (!ReadFloats(j, &e.x, 3, ctx, "Euler angles [x, y, z]")) return false;
        v = QuatFromEuler(e);
        return true;
    }
    static Json Write(const Quat& v) { return Codec<Vec3>::Write(EulerFromQuat(v)); }
};
// Colours as [r, g, b] or [r, g, b, a] floats 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static bool Read(const Json& j, Color& v, LoadContext& ctx);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <typename T>
struct Codec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail(ctx.Where() + ": expected a list, found " + JsonKind(j));
        // Sized first: deferred references keep the addresses of the elements.
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadScope scope(ctx, "", {}, "", long(i));
            if (!Codec<T>::Read(j[i], v[i], ctx)) return false;
        }
        return true;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
};

template <typename T>
struct Codec<std::optional<T>> {
    static bool Read(const Json& j, std::optional<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        v.emplace();
        return Codec<T>::Read(j, *v, ctx);
    }
    static Json Write(const std::optional<T>& v) { return v ? Codec<T>::Write(*v) : Json(); }
};

template <typename V>
struct Codec<std::map<std::string, V>> {
    static bool Read(const Json& j, std::map<std::string, V>& v, LoadContext& ctx) {
        if (!j.is_object()) return ctx.Fail(ctx.Where() + ": expected an object, found " + JsonKind(j));
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadScope scope(ctx, "", it.key());
            if (!Codec<V>::Read(it.value(), v[it.key()], ctx)) return false;
        }
        return true;
    }
    static Json Write(const std::map<std::string, V>& v) {
        Json o = Json::object();
        for (auto& [k, e] : v) o[k] = Codec<V>::Write(e);
        return o;
    }
};

// References: a path from a root of the file ("Canvas/Popup"), or null for none. A reference to a
// component names the object; the first component of the wanted type on it is taken.
template <typename T>
struct Codec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx);
    static Json Write(const Ref<T>& v);
};

// Records: plain structs that describe their fields.
template <typename T, typename = void>
struct HasDescribe : std::false_type {};
template <typename T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<Schema<T>&>()))>> : std::true_type {};

template <typename T>
const TypeInfo& RecordInfo();
bool ReadRecordFields(const TypeInfo& info, void* target, const Json& j, LoadContext& ctx);
Json WriteRecordFields(const TypeInfo& info, const void* target);

template <typename T>
struct Codec<T, std::enable_if_t<HasDescribe<T>::value && !std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) { return ReadRecordFields(RecordInfo<T>(), &v, j, ctx); }
    static Json Write(const T& v) { return WriteRecordFields(RecordInfo<T>(), &v); }
};

}  // namespace engine
