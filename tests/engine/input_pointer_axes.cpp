// The pointer-movement axes: the pointer's own movement, else the first finger's, y counted up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"

using namespace engine;

namespace {

TEST(PointerAxes, ReadThisFramesMovementOfThePointerOrTheFirstFinger) {
    // Each row sets up one frame's input and the axis values that frame must give. The results are
    // a tenth of the movement with y negated: (100, 100) to (130, 120) is +30 and +20, which reads
    // as 3 and -2, and a finger delta of (0, -10) reads as 0 and 1.
    struct Case {
        const char* what;
        bool pointer;  // the pointer moves from (100, 100) to `to`
        Vec2 to;
        std::vector<Touch> touches;
        float x, y;
    } cases[] = {
        {"the pointer right and down", true, {130, 120}, {}, 3.0f, -2.0f},
        {"a still pointer", true, {100, 100}, {}, 0, 0},
        {"a finger moving up", false, {}, {Touch{0, {50, 40}, {0, -10}, TouchPhase::Moved}}, 0, 1.0f},
        {"a finger that only lands", false, {}, {Touch{0, {50, 40}, {5, 5}, TouchPhase::Began}}, 0, 0},
        {"the pointer wins over a finger",
         true,
         {110, 100},
         {Touch{0, {0, 0}, {50, 50}, TouchPhase::Moved}},
         1.0f,
         0},
    };
    for (const Case& c : cases) {
        Input input;
        // The starting position goes into a frame of its own, so the movement read after the
        // second BeginFrame is measured from (100, 100).
        input.QueuePointer({100, 100}, false);
        input.BeginFrame();
        if (c.pointer) input.QueuePointer(c.to, true);
        if (!c.touches.empty()) input.QueueTouches(c.touches);
        input.BeginFrame();
        EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), c.x) << c.what;
        EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), c.y) << c.what;
        EXPECT_EQ(input.GetAxis("Horizontal"), 0) << c.what;
        input.BeginFrame();  // nothing new: no movement the next frame
        EXPECT_EQ(input.GetAxis("Mouse X"), 0) << c.what;
    }
}

}  // namespace
