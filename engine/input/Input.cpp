/*
 * Turns what was queued since the last frame into a fixed snapshot that the getters read.
 * BeginFrame has to run once per frame before those reads; input queued after it waits for the
 * next call. Keys and text last one frame, while touches and the pointer carry over when nothing
 * new is queued. GetAxis only scales the movement BeginFrame worked out, and KeyFromName uses no
 * Input state.
 */
#include "engine/input/Input.h"

#include <cctype>

namespace engine {

void Input::BeginFrame() {
    // Last frame's text comes back through the swap and is then cleared, so a frame with nothing
    // typed reads as empty.
    text_.swap(queuedText_);
    queuedText_.clear();
    down_.clear();
    up_.clear();
    for (Key k : queuedDown_) {
        down_.insert(int(k));
        held_.insert(int(k));
    }
    for (Key k : queuedUp_) {
        up_.insert(int(k));
        held_.erase(int(k));
    }
    // A key pressed and not released by the caller counts as a tap: released after this frame.
    for (Key k : queuedDown_) held_.erase(int(k));
    queuedDown_.clear();
    queuedUp_.clear();

    // The flag, not the size of the list, marks new touches, so queuing an empty list lifts all
    // fingers at once.
    if (hasQueuedTouches_) {
        touches_ = std::move(queuedTouches_);
        hasQueuedTouches_ = false;
    } else {
        // Touches that ended last frame go away; the others are stationary until told otherwise.
        std::vector<Touch> kept;
        for (auto& t : touches_)
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
                t.phase = TouchPhase::Stationary;
                t.deltaPosition = {0, 0};
                kept.push_back(t);
            }
        touches_ = std::move(kept);
    }
    if (!multiTouchEnabled && touches_.size() > 1) touches_.resize(1);

    // Saved before pointerDown_ changes, because GetMouseButtonDown and GetMouseButtonUp compare
    // the two.
    pointerWasDown_ = pointerDown_;
    pointerMoved_ = {0, 0};
    if (hasQueuedPointer_) {
        pointerMoved_ = queuedPointer_ - pointer_;
        pointer_ = queuedPointer_;
        pointerDown_ = queuedPointerDown_;
        hasQueuedPointer_ = false;
    }
    if (pointerMoved_ == Vec2{0, 0} && !touches_.empty() && touches_[0].phase == TouchPhase::Moved)
        pointerMoved_ = touches_[0].deltaPosition;
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return pointerMoved_.x * kPointerAxisSensitivity;
    // Screen y counts down, so a move 20 pixels up is -20 and reads as +2.
    if (name == "Mouse Y") return -pointerMoved_.y * kPointerAxisSensitivity;
    return 0;
}

}  // namespace engine

namespace engine {

bool KeyFromName(std::string_view name, Key& key) {
    static const std::pair<std::string_view, Key> named[] = {
        {"escape", Key::Escape}, {"return", Key::Return}, {"enter", Key::Return}, {"space", Key::Space},
        {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"left", Key::Left}, {"right", Key::Right},
        {"up", Key::Up}, {"down", Key::Down}};
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    for (auto& [n, k] : named)
        if (lower == n) {
            key = k;
            return true;
        }
    if (lower.size() != 1) return false;
    char c = lower[0];
    // Relies on A to Z, and Alpha0 to Alpha9 below, being consecutive in Key: 'c' gives A + 2.
    if (c >= 'a' && c <= 'z') {
        key = Key(int(Key::A) + (c - 'a'));
        return true;
    }
    if (c >= '0' && c <= '9') {
        key = Key(int(Key::Alpha0) + (c - '0'));
        return true;
    }
    return false;
}

}  // namespace engine
