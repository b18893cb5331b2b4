// The window's events as the engine's input, on SDL's offscreen driver; and one real window, which
// ctest opens under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/Gestures.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

struct WindowInput : HeadlessScreen {
    // SDL copies the event into its queue and returns 1 when it was queued, 0 when a filter
    // dropped it. A failed assert here leaves only this helper, and the test goes on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so motion and button share their bytes and only the part that fits
        // the type may be filled. The state mask marks the left button as held, which makes the
        // movement a drag.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // One frame of the app: events first, then the frame.
    std::vector<Touch> Step() {
        // Returning the touches by value keeps each step's list as it was when later steps change
        // the input.
        EXPECT_TRUE(window->PumpEvents(*engine));
        engine->Frame();
        return engine->input().touches();
    }
};

// Press and release are both queued before the first step, yet they must come out in two
// successive frames. Were they merged into one, code that waits for a touch to begin would miss
// the click.
TEST_F(WindowInput, AQuickClickIsATapThatBeginsThenEnds) {
    Open(200, 300);
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 60);
    Mouse(SDL_MOUSEBUTTONUP, 50, 60);
    auto first = Step();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, TouchPhase::Began);
    EXPECT_EQ(first[0].position, Vec2(50, 60));
    auto second = Step();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Step().empty());
}

TEST_F(WindowInput, ADragMovesItsTouchAndTheWheelPinches) {
    Open(200, 300);
    engine->input().multiTouchEnabled = true;
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Step();
    Mouse(SDL_MOUSEMOTION, 40, 30);
    auto moved = Step();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].phase, TouchPhase::Moved);
    // The difference from the press at (10,10): 40 - 10 = 30 and 30 - 10 = 20.
    EXPECT_EQ(moved[0].deltaPosition, Vec2(30, 20));
    Mouse(SDL_MOUSEBUTTONUP, 40, 30);
    // One step reports the end of the drag and the next clears it, so the wheel starts with no
    // touch left over.
    Step();
    Step();

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    Push(wheel);
    auto pinch = Step();
    ASSERT_EQ(pinch.size(), 2u);
    // Two notches ask for 1.21, which is 1.1 x 1.1.
    EXPECT_NEAR(PinchRatio(pinch), 1.21f, 1e-3);
    // No further event was pushed: the wheel's two touches end by themselves one frame later.
    auto lifted = Step();
    ASSERT_EQ(lifted.size(), 2u);
    EXPECT_EQ(lifted[0].phase, TouchPhase::Ended);
}

TEST_F(WindowInput, TwoFingersOnATouchScreenPinch) {
    Open(200, 400);
    engine->input().multiTouchEnabled = true;
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;  // shares of the window
        e.tfinger.y = y;
        Push(e);
    };
    // The ids are neither consecutive nor zero-based, so they cannot be used as positions in the
    // list of touches.
    finger(SDL_FINGERDOWN, 7, 0.4f, 0.5f);
    finger(SDL_FINGERDOWN, 9, 0.6f, 0.5f);
    auto began = Step();
    ASSERT_EQ(began.size(), 2u);
    EXPECT_EQ(began[0].phase, TouchPhase::Began);
    // Shares become pixels of the 200x400 window: 0.6 x 200 = 120 across and 0.5 x 400 = 200 down.
    EXPECT_NEAR(began[1].position.x, 120, 1e-3);
    EXPECT_NEAR(began[1].position.y, 200, 1e-3);
    finger(SDL_FINGERMOTION, 7, 0.3f, 0.5f);
    finger(SDL_FINGERMOTION, 9, 0.7f, 0.5f);
    auto spread = Step();
    ASSERT_EQ(spread.size(), 2u);
    // The fingers were 0.2 of the width apart and are now 0.4, so 40 pixels become 80.
    EXPECT_NEAR(PinchRatio(spread), 2.0f, 1e-3);
    finger(SDL_FINGERUP, 7, 0.3f, 0.5f);
    finger(SDL_FINGERUP, 9, 0.7f, 0.5f);
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(Step().at(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Step().empty());
}

TEST_F(WindowInput, EscapeIsTheBackKeyAndTypedTextReachesTheInput) {
    Open(100, 100);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text is four bytes in UTF-8, three for the first character and one for the second, so it
    // must arrive whole and not cut at a byte.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "あa");
    Push(text);
    Step();
    EXPECT_TRUE(engine->input().GetKeyDown(Key::Escape));
    EXPECT_EQ(engine->input().inputString(), "あa");
}

TEST_F(WindowInput, ClosingTheWindowEndsThePump) {
    Open(100, 100);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Pumps directly because Step expects the pump to return true.
    EXPECT_FALSE(window->PumpEvents(*engine));
}

// Run by ctest under xvfb-run (its own test); skipped where there is no display.
TEST(RealWindow, DrawsOnTheDisplayAndReadsBackWhatItShowed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    platform::WindowOptions options;
    options.width = 120;
    options.height = 200;
    std::string error;
    auto window = platform::Window::Open(options, error);
    ASSERT_TRUE(window) << error;
    // Makes sure that a real display driver was picked; the offscreen one would let the rest pass
    // without any display.
    EXPECT_NE(window->videoDriver(), "offscreen");
    auto engine = std::make_unique<Engine>();
    ASSERT_TRUE(window->Attach(*engine));
    SceneObject* o = engine->CreateObject("Camera");
    o->AddComponent<Camera>()->backgroundColor = {1, 0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        window->PumpEvents(*engine);
        engine->Frame(float(window->NextFrameSeconds()));
    }
    ImageRGBA screen;
    ASSERT_TRUE(Renderer::Of(*engine).ReadScreen(screen));
    // Compared with the window's own width, not the 120 asked for, as a display may grant another
    // size.
    EXPECT_EQ(screen.width, window->width());
    EXPECT_TRUE(Near(At(screen, screen.width / 2, screen.height / 2), 255, 0, 255, 0));
    // The engine is attached to the window, so it is taken down while the window still exists.
    engine.reset();
}

}  // namespace
