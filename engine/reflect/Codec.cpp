/*
 * Moves values between JSON and reflected C++ objects, with load errors that say where they
 * happened and what was found. ReadRecordFields walks the JSON keys, looks each up through
 * TypeInfo and hands the value to that field's own reader; WriteRecordFields does the reverse.
 * Readers report through the LoadContext and return a bool, so a failure stops the record at once.
 */
#include "engine/reflect/Codec.h"

#include <cstdio>

#include "engine/reflect/Schema.h"

namespace engine {

std::string JsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: return "the text \"" + j.get<std::string>() + "\"";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + j.dump();
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a value";
    }
}

// Needs exactly n numbers. Elements are stored as they pass, so a failure partway leaves the
// earlier ones in `out`; callers should use it only on success.
bool ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const char* what) {
    if (!j.is_array() || int(j.size()) != n) return ctx.Fail(ctx.Where() + ": expected " + what + ", found " + JsonKind(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return ctx.Fail(ctx.Where() + ": expected " + what + ", found " + JsonKind(j[i]) + " inside");
        // Checked as a double, before narrowing to float could lose a value that is too large.
        if (!FitsFloat(j[i].get<double>()))
            return ctx.Fail(ctx.Where() + ": " + JsonKind(j[i]) + " is out of range");
        out[i] = j[i].get<float>();
    }
    return true;
}

bool Codec<Color>::Read(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Alpha starts at 255 so the six-digit form is opaque: "#FF8000" gives 255, 128, 0 and so
        // about (1, 0.5, 0, 1). A string of another length leaves n at 0 and fails below.
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        if (s.size() == 7 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
        else if (s.size() == 9 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a);
        if (n < 3) return ctx.Fail(ctx.Where() + ": expected a colour \"#RRGGBB\", found \"" + s + "\"");
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float c[3];
        if (!ReadFloats(j, c, 3, ctx, "a colour [r, g, b]")) return false;
        v = {c[0], c[1], c[2], 1};
        return true;
    }
    // Anything that is neither a string nor a three-element list lands here, so the error for a
    // wrong kind asks for four numbers. `v` is assigned only after the read succeeds.
    float c[4];
    if (!ReadFloats(j, c, 4, ctx, "a colour [r, g, b, a]")) return false;
    v = {c[0], c[1], c[2], c[3]};
    return true;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Searched from the back, so of two fields with one name the later registered wins.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n, bool withArgument) const {
    const OpInfo* any = nullptr;
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        if (it->name != n) continue;
        if ((it->arity >= 1) == withArgument) return &*it;
        // Remembers the latest op of that name as a fallback, returned only when none has the
        // wanted kind of arity.
        if (!any) any = &*it;
    }
    return any;
}

bool ReadRecordFields(const TypeInfo& info, void* target, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Fail(ctx.Where() + ": expected an object, found " + JsonKind(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        // Opened before the unknown-field check so that error also names the key. Keys absent from
        // the JSON leave their fields untouched, and fields read before a failure stay changed.
        LoadScope scope(ctx, "field '", it.key(), "'");
        if (!f) return ctx.Fail(ctx.Where() + ": unknown field");
        if (!f->read(target, it.value(), ctx)) return false;
    }
    return true;
}

Json WriteRecordFields(const TypeInfo& info, const void* target) {
    Json o = Json::object();
    // A repeated name overwrites the earlier entry, matching FindField's choice of the last one.
    for (auto& f : info.fields) o[f.name] = f.write(target);
    return o;
}

}  // namespace engine
