#pragma once
// What a reader of scene and template files needs while it sets fields: where it is in the file (for
// error messages), and the deferred references to objects, resolved by path once the tree is built.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class SceneObject;

class LoadContext {
public:
    std::string file;                // shown in errors
    std::vector<SceneObject*> roots;  // the roots of the tree being read; paths start at one of them
    Engine* engine = nullptr;         // for paths that leave the tree (and operation calls by hand)

    // Remembers a reference to resolve after the tree is built. `fix` gets the object (never null) and
    // returns false when it is the wrong kind (e.g. lacks the wanted component).
    void Defer(std::string path, std::function<bool(SceneObject&)> fix);
    // The same for a reference the file can do without: when the path names no object, or the wrong
    // kind, the error is logged, `fix` is not called, and loading goes on.
    void DeferOptional(std::string path, std::function<bool(SceneObject&)> fix);
    // Resolves every deferred reference; false (with an error) at the first that fails.
    bool ResolveDeferred();
    SceneObject* Resolve(const std::string& path) const;

    // The first error wins; later ones are dropped so the user sees one clear message.
    bool Fail(const std::string& message);
    bool failed() const { return !error.empty(); }
    std::string error;

    // Position within the file, kept as a stack of segments ("objects[2]", "'Popup'", "field 'speed'").
    // Segments are only turned into text when an error is reported: loading a large file pushes many.
    // Texts given as string_view must outlive the segment (they point into the document being read);
    // `before` and `after` are literals.
    struct Segment {
        const char* before = "";
        std::string_view text;
        const char* after = "";
        long index = -1;  // printed as "[index]" after the text when not negative
        std::string owned;  // the text, when the segment holds its own (`text` is then unused)
    };
    void Push(std::string segment) {
        where_.push_back(Segment{});
        where_.back().owned = std::move(segment);
    }
    void Push(const char* before, std::string_view text, const char* after = "", long index = -1) {
        where_.push_back(Segment{before, text, after, index, {}});
    }
    void Pop() { where_.pop_back(); }
    std::string Where() const;

private:
    // A deferred reference keeps a copy of the position it was read at, formatted only if it fails:
    // its segments' texts go to one shared buffer, since the values they pointed into may be gone.
    struct SavedSegment {
        const char* before;
        const char* after;
        long index;
        std::size_t textBegin, textSize;  // in savedText_
    };
    struct Fixup {
        std::string path;
        std::size_t whereBegin, whereEnd;  // in saved_
        std::function<bool(SceneObject&)> fix;
        bool optional = false;
    };
    std::string SavedWhere(const Fixup& f) const;

    std::vector<Fixup> fixups_;
    std::vector<Segment> where_;
    std::vector<SavedSegment> saved_;
    std::string savedText_;
};

// RAII helper for LoadContext::Push/Pop.
class LoadScope {
public:
    LoadScope(LoadContext& ctx, std::string segment) : ctx_(ctx) { ctx_.Push(std::move(segment)); }
    // "<before><text><after>", or "<text>[index]" when index is given; nothing is copied.
    LoadScope(LoadContext& ctx, const char* before, std::string_view text, const char* after = "", long index = -1) : ctx_(ctx) {
        ctx_.Push(before, text, after, index);
    }
    ~LoadScope() { ctx_.Pop(); }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    LoadContext& ctx_;
};

}  // namespace engine
