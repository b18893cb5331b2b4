#include "engine/reflect/LoadContext.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// "objects[0], 'Canvas', components[1], Panel, field 'speed'".
void AppendSegment(std::string& out, const char* before, std::string_view text, const char* after,
                   long index) {
    bool bare = index >= 0 && text.empty() && !*before;  // a list element: "[3]" joins its list
    if (!out.empty() && !bare) out += ", ";
    out += before;
    out += text;
    out += after;
    if (index >= 0) {
        out += '[';
        out += std::to_string(index);
        out += ']';
    }
}

std::string_view TextOf(const LoadContext::Segment& s) {
    return s.owned.empty() ? s.text : std::string_view(s.owned);
}

}  // namespace

void LoadContext::Defer(std::string path, std::function<bool(SceneObject&)> fix) {
    std::size_t begin = saved_.size();
    for (const Segment& s : where_) {
        std::string_view text = TextOf(s);
        saved_.push_back({s.before, s.after, s.index, savedText_.size(), text.size()});
        savedText_ += text;
    }
    fixups_.push_back({std::move(path), begin, saved_.size(), std::move(fix)});
}

void LoadContext::DeferOptional(std::string path, std::function<bool(SceneObject&)> fix) {
    Defer(std::move(path), std::move(fix));
    fixups_.back().optional = true;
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
    bool ok = true;
    for (auto& f : fixups) {
        SceneObject* target = Resolve(f.path);
        if (f.optional) {
            std::string at = (file.empty() ? "" : file + ": ") + SavedWhere(f);
            if (!target)
                Log::Error(fmt::format("{}: no object at path '{}'", at, f.path));
            else if (!f.fix(*target))
                Log::Error(fmt::format("{}: the object at '{}' is not of the wanted kind", at, f.path));
            continue;
        }
        if (!target) {
            ok = Fail(SavedWhere(f) + ": no object at path '" + f.path + "'");
            break;
        }
        if (!f.fix(*target)) {
            ok = Fail(SavedWhere(f) + ": the object at '" + f.path + "' has no component of the wanted type");
            break;
        }
    }
    if (fixups_.empty()) {
        saved_.clear();
        savedText_.clear();
    }
    return ok;
}

bool LoadContext::Fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
}

std::string LoadContext::Where() const {
    std::string out;
    for (auto& s : where_) AppendSegment(out, s.before, TextOf(s), s.after, s.index);
    return out;
}

std::string LoadContext::SavedWhere(const Fixup& f) const {
    std::string out;
    for (std::size_t i = f.whereBegin; i < f.whereEnd; ++i) {
        const SavedSegment& s = saved_[i];
        AppendSegment(out, s.before, std::string_view(savedText_).substr(s.textBegin, s.textSize), s.after,
                      s.index);
    }
    return out;
}

}  // namespace engine
