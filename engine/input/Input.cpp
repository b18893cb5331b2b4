#include "engine/input/Input.h"

namespace engine {

void Input::BeginFrame() {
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

    pointerWasDown_ = pointerDown_;
    if (hasQueuedPointer_) {
        pointer_ = queuedPointer_;
        pointerDown_ = queuedPointerDown_;
        hasQueuedPointer_ = false;
    }
}

}  // namespace engine
