/*
 * The shared list logic is written once as a template and instantiated for scene objects and for
 * views, which differ only in how an entry is switched and which object it belongs to. The next,
 * previous and random operations first settle currentIndex, then Switch gives that entry one state
 * and the rest the opposite. The operations on the whole list and the two Except operations leave
 * currentIndex alone. Autoplay repeats one operation by its registered name.
 */
#include "scenes/EnableDisableGameobjects.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/reflect/Invoke.h"

// T is the concrete component. A pointer to an inherited member has the base's type, so each one
// is converted before it is registered for T.
template <typename Entry>
template <typename T>
void EnableDisableList<Entry>::DescribeList(engine::Schema<T>& s) {
    // Member pointers of the base, converted to the described type's.
    using Flag = bool T::*;
    using Number = int T::*;
    using Op = void (T::*)();
    s.field("activeOnAwake", Flag(&T::activeOnAwake))
        .field("autoplay", Flag(&T::autoplay))
        .field("autoplaySequence", Number(&T::autoplaySequence))
        .field("currentIndex", Number(&T::currentIndex))
        .field("sequenceName", static_cast<std::string T::*>(&T::sequenceName));
    s.op("DisableAllGameObjectsInArray", Op(&T::DisableAllGameObjectsInArray))
        .op("EnableAllGameObjectsInArray", Op(&T::EnableAllGameObjectsInArray))
        .op("EnableNextInArray", Op(&T::EnableNextInArray))
        .op("EnablePreviousInArray", Op(&T::EnablePreviousInArray))
        .op("DisableNextInArray", Op(&T::DisableNextInArray))
        .op("DisablePreviousInArray", Op(&T::DisablePreviousInArray))
        .op("RandomEnable", Op(&T::RandomEnable))
        .op("RandomDisable", Op(&T::RandomDisable));
}

void EnableDisableGameobjects::Describe(engine::Schema<EnableDisableGameobjects>& s) {
    s.field("targetObject", &EnableDisableGameobjects::targetObject);
    DescribeList(s);
}

void EnableDisableViews::Describe(engine::Schema<EnableDisableViews>& s) {
    s.field("targetView", &EnableDisableViews::targetView);
    DescribeList(s);
}

template <>
void EnableDisableList<engine::SceneObject>::Set(engine::SceneObject* e, bool on) {
    if (e) e->SetActive(on);
}
// Views go through Show and Hide rather than having their object's active flag set directly.
template <>
void EnableDisableList<engine::View>::Set(engine::View* e, bool on) {
    if (!e) return;
    if (on)
        e->Show();
    else
        e->Hide();
}
template <>
engine::SceneObject* EnableDisableList<engine::SceneObject>::ObjectOf(engine::SceneObject* e) {
    return e;
}
// Gives the Except operations a scene object to compare, so callers pass the same kind of argument
// for both lists.
template <>
engine::SceneObject* EnableDisableList<engine::View>::ObjectOf(engine::View* e) {
    return e ? &e->object() : nullptr;
}

template <typename Entry>
void EnableDisableList<Entry>::Awake() {
    // With activeOnAwake set, the entries keep the state they already have; they are not forced
    // on.
    if (!activeOnAwake) DisableAllGameObjectsInArray();
}

template <typename Entry>
void EnableDisableList<Entry>::Start() {
    if (!autoplay) return;
    // The order must follow the values of PlayAutoSequence, and the strings must match the
    // operation names in DescribeList. Value 2, for example, picks RandomEnable.
    static const char* const names[] = {"EnableNextInArray",  "EnablePreviousInArray",  "RandomEnable",
                                        "DisableNextInArray", "DisablePreviousInArray", "RandomDisable"};
    if (autoplaySequence >= 0 && autoplaySequence < 6) sequenceName = names[autoplaySequence];
    if (sequenceName.empty()) {
        engine::Log::Warningf("<color=yellow>{} on {}: autoplay names no operation</color>", TypeName(),
                              object().Path());
        return;
    }
    engine::InvokeRepeating(*this, sequenceName, 1.0f, 1.0f);
}

template <typename Entry>
void EnableDisableList<Entry>::DisableAllGameObjectsInArray() {
    for (auto& e : entries()) Set(e.get(), false);
}

template <typename Entry>
void EnableDisableList<Entry>::EnableAllGameObjectsInArray() {
    for (auto& e : entries()) Set(e.get(), true);
}

template <typename Entry>
void EnableDisableList<Entry>::Step(int by) {
    int n = int(entries().size());
    if (n == 0) return;
    // Wraps at both ends: with three entries, 2 steps forward to 0 and 0 steps back to 2. An index
    // far out of range lands on an end too, not on its remainder.
    currentIndex += by;
    if (currentIndex >= n) currentIndex = 0;
    if (currentIndex < 0) currentIndex = n - 1;
}

template <typename Entry>
void EnableDisableList<Entry>::Switch(bool enableCurrent) {
    auto& list = entries();
    if (list.empty()) return;  // nothing to index
    // currentIndex is a public, described field, so it may hold a value that does not fit the
    // list.
    if (currentIndex < 0 || currentIndex >= int(list.size())) currentIndex = 0;
    // The current entry gets the opposite state for a moment as well. Its own switch must come
    // last, so that it wins even if the same object is listed twice.
    for (auto& e : list) Set(e.get(), !enableCurrent);
    Set(list[currentIndex].get(), enableCurrent);
}

template <typename Entry>
void EnableDisableList<Entry>::EnableNextInArray() {
    Step(+1);
    Switch(true);
}
template <typename Entry>
void EnableDisableList<Entry>::EnablePreviousInArray() {
    Step(-1);
    Switch(true);
}
template <typename Entry>
void EnableDisableList<Entry>::DisableNextInArray() {
    Step(+1);
    Switch(false);
}
template <typename Entry>
void EnableDisableList<Entry>::DisablePreviousInArray() {
    Step(-1);
    Switch(false);
}
template <typename Entry>
void EnableDisableList<Entry>::RandomEnable() {
    if (entries().empty()) return;
    // The current index is not excluded, so the same entry can be picked twice in a row.
    currentIndex = engine::Random::Range(0, int(entries().size()));
    Switch(true);
}
template <typename Entry>
void EnableDisableList<Entry>::RandomDisable() {
    if (entries().empty()) return;
    currentIndex = engine::Random::Range(0, int(entries().size()));
    Switch(false);
}

// An object that is not in the list excludes nothing, so the whole list is enabled; in
// DisableGameObjectExcept it leaves the whole list disabled.
template <typename Entry>
void EnableDisableList<Entry>::EnableGameObjectExcept(engine::SceneObject* entry) {
    for (auto& e : entries()) Set(e.get(), ObjectOf(e.get()) != entry);
}

template <typename Entry>
void EnableDisableList<Entry>::DisableGameObjectExcept(engine::SceneObject* entry) {
    for (auto& e : entries()) Set(e.get(), ObjectOf(e.get()) == entry);
}

// The template bodies are in this source file, so other files link against these two
// instantiations. A further entry type needs its own Set and ObjectOf and a line here.
template class EnableDisableList<engine::SceneObject>;
template class EnableDisableList<engine::View>;
