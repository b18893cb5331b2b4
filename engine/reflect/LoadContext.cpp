#include "engine/reflect/LoadContext.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

void LoadContext::Defer(std::string path, std::function<bool(SceneObject&)> fix) {
    fixups_.push_back({std::move(path), Where(), std::move(fix)});
}

SceneObject* LoadContext::Resolve(const std::string& path) const {
    if (path.empty()) return nullptr;
    std::string_view p = path;
    auto slash = p.find('/');
    std::string_view rootName = p.substr(0, slash);
    for (SceneObject* r : roots) {
        if (r->name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* o = r->Find(p.substr(slash + 1))) return o;
    }
    return engine ? engine->Find(path) : nullptr;
}

bool LoadContext::ResolveDeferred() {
    auto fixups = std::move(fixups_);
    fixups_.clear();
    for (auto& f : fixups) {
        SceneObject* target = Resolve(f.path);
        if (!target) return Fail(f.where + ": no object at path '" + f.path + "'");
        if (!f.fix(*target)) return Fail(f.where + ": the object at '" + f.path + "' has no component of the wanted type");
    }
    return true;
}

bool LoadContext::Fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
}

std::string LoadContext::Where() const {
    std::string out;
    for (auto& s : where_) {
        bool bare = s.index >= 0 && s.text.empty() && !*s.before;  // a list element: "[3]" joins its list
        if (!out.empty() && !bare) out += ", ";
        out += s.before;
        out += s.text;
        out += s.after;
        if (s.index >= 0) out += "[" + std::to_string(s.index) + "]";
    }
    return out;
}

}  // namespace engine
