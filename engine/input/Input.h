#pragma once
// Input as the app reads it during a frame. Events are queued between frames (by the front end or a
// test) and become visible in the input phase of the next frame; "down" and "up" flags last that one
// frame. The back key is Escape.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class Key {
    Escape, Return, Space, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
};

// "Return", "Up", "S", "7" (case ignored for letters); false for a name no key has.
bool KeyFromName(std::string_view name, Key& key);
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

// What a UI control is told when a touch presses, releases or clicks it.
struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0, 0};  // screen pixels, origin top left
};

class Input {
public:
    // Queue for the next frame.
    void QueueKeyDown(Key key) { queuedDown_.push_back(key); }
    void QueueKeyUp(Key key) { queuedUp_.push_back(key); }
    void QueueTouches(std::vector<Touch> touches) { queuedTouches_ = std::move(touches); hasQueuedTouches_ = true; }
    // Text typed since the last frame, UTF-8 (the window's text events; what input fields insert).
    void QueueText(const std::string& utf8) { queuedText_ += utf8; }
    void QueuePointer(Vec2 position, bool down) { queuedPointer_ = position; queuedPointerDown_ = down; hasQueuedPointer_ = true; }

    // Read during the frame.
    bool GetKeyDown(Key key) const { return down_.count(int(key)) != 0; }
    bool GetKeyUp(Key key) const { return up_.count(int(key)) != 0; }
    bool GetKey(Key key) const { return held_.count(int(key)) != 0; }
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(i); }
    const std::vector<Touch>& touches() const { return touches_; }
    const std::string& inputString() const { return text_; }
    Vec2 mousePosition() const { return pointer_; }
    bool GetMouseButton() const { return pointerDown_; }
    bool GetMouseButtonDown() const { return pointerDown_ && !pointerWasDown_; }
    bool GetMouseButtonUp() const { return !pointerDown_ && pointerWasDown_; }
    // The pointer-movement axes "Mouse X" and "Mouse Y": this frame's movement of the pointer, or of the
    // first touch when the pointer did not move (a finger is the pointer on a phone), in screen pixels
    // x 0.1, with y counting up. Any other name reads 0.
    float GetAxis(std::string_view name) const;
    static constexpr float kPointerAxisSensitivity = 0.1f;

    bool multiTouchEnabled = false;

    // Called by the engine at the input phase.
    void BeginFrame();

private:
    std::vector<Key> queuedDown_, queuedUp_;
    std::unordered_set<int> down_, up_, held_;
    std::vector<Touch> queuedTouches_, touches_;
    std::string queuedText_, text_;
    bool hasQueuedTouches_ = false;
    Vec2 queuedPointer_{0, 0}, pointer_{0, 0};
    Vec2 pointerMoved_{0, 0};  // pixels this frame, y down
    bool queuedPointerDown_ = false, pointerDown_ = false, pointerWasDown_ = false, hasQueuedPointer_ = false;
};

}  // namespace engine
