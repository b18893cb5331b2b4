#pragma once
// The app's window: an SDL2 window with an OpenGL 3.3 core context, its events turned into the
// engine's input, and the display clock. Headless, the same code runs on SDL's "offscreen" video
// driver (no display needed: tests, CI, `quorrel play --render`).
//
// Input: the mouse and touch fingers become touches (a press is a touch that begins, a release one
// that ends, each seen for at least one frame, so a quick click is still a tap); two fingers pinch;
// the mouse wheel, or dragging with ctrl held, pinches about the pointer; Escape is the back key; typed
// text goes to Input::QueueText. A resized window changes the engine's screen size, which the renderer
// and the UI painter use from the next frame.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {
class Engine;
}

namespace platform {

class GlBackend;

struct WindowOptions {
    int width = 540;  // a portrait phone's shape
    int height = 960;
    std::string title = "Quorrel";
    bool headless = false;  // SDL's offscreen driver: nothing is shown
    bool vsync = true;
    bool resizable = true;
};

class Window {
  public:
    // Null with `error` when there is no display (and not headless) or no usable GL context.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes a GL backend that draws into this window and sets it on the engine's renderer, and the
    // engine's screen to the window's size. False (logged) when the backend cannot be made.
    bool Attach(engine::Engine& engine);

    // Reads the window's events into the engine's input for its next frame. False once the user has
    // closed the window.
    bool PumpEvents(engine::Engine& engine);

    // Seconds since the last call (the first: one refresh); waits out the rest of a refresh when the
    // swap does not wait for the display.
    double NextFrameSeconds();
    // The display's refresh rate (60 when it does not say).
    int refreshRate() const { return refreshRate_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool headless() const { return headless_; }
    const std::string& videoDriver() const { return driver_; }
    void Swap();
    // Makes this window's GL context the current one (for a process that draws more than one).
    void MakeCurrent();

  private:
    struct Finger {
        std::int64_t id = 0;
        engine::Vec2 position{0, 0};
        engine::Vec2 shown{0, 0};  // where the last frame saw it
        bool beganShown = false;
        bool ended = false;
        bool done = false;  // its end has been seen
    };
    Window() = default;
    void UpdateSize(engine::Engine& engine);
    Finger& FingerFor(std::int64_t id, engine::Vec2 at);
    void QueueTouches(engine::Engine& engine);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool headless_ = false;
    bool vsync_ = false;
    bool screenSaverHeld_ = false;
    int width_ = 0, height_ = 0;
    int refreshRate_ = 60;
    std::string driver_;
    std::uint64_t lastTicks_ = 0;

    std::vector<Finger> fingers_;
    std::vector<engine::Touch> touches_;
    float pinchFactor_ = 1;  // the wheel's or the ctrl-drag's pinch since the last frame
    bool wheelPinch_ = false;
    bool ctrlPinching_ = false;
    bool liftPinch_ = false;
    engine::Vec2 ctrlAnchor_{0, 0};
    std::vector<engine::Touch> pinchTouches_;
    engine::Vec2 mouse_{0, 0};
};

}  // namespace platform
