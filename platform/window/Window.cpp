/*
 * Opens an SDL window with an OpenGL context, visible or headless, and feeds its events to the
 * engine. Open starts SDL's video when needed and creates window and context; Attach then installs
 * a renderer backend whose pictures are shown through Swap. PumpEvents turns events into key, text
 * and pointer input and gathers presses in fingers_, from which QueueTouches makes one list of
 * touches with phases. Ctrl-drags and the wheel become a made-up pinch instead. NextFrameSeconds
 * measures the time step and does the waiting when vertical sync does not.
 */
#include "platform/window/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/input/Gestures.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ui/UiSystem.h"
#include "platform/gl/GlBackend.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL keeps a D-Bus connection (screen saver, input methods) that only SDL_Quit closes, and video
// stays up for the whole run: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace platform {

namespace {
constexpr float kPinchSpread = 200;  // pixels between the two made-up fingers of a wheel pinch

// Writes `key` only when it returns true; for other keys the caller's variable stays unset and
// must not be read.
bool MapKey(SDL_Keycode code, engine::Key& key) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            key = engine::Key::Escape;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = engine::Key::Return;
            return true;
        case SDLK_SPACE:
            key = engine::Key::Space;
            return true;
        case SDLK_BACKSPACE:
            key = engine::Key::Backspace;
            return true;
        case SDLK_TAB:
            key = engine::Key::Tab;
            return true;
        case SDLK_LEFT:
            key = engine::Key::Left;
            return true;
        case SDLK_RIGHT:
            key = engine::Key::Right;
            return true;
        case SDLK_UP:
            key = engine::Key::Up;
            return true;
        case SDLK_DOWN:
            key = engine::Key::Down;
            return true;
        default:
            if (code >= SDLK_a && code <= SDLK_z) {
                // Works by offset, so the engine's letters must stay consecutive: SDLK_c is 2 past
                // SDLK_a and becomes the key 2 past Key::A. The digits below rely on the same.
                key = engine::Key(int(engine::Key::A) + int(code - SDLK_a));
                return true;
            }
            if (code >= SDLK_0 && code <= SDLK_9) {
                key = engine::Key(int(engine::Key::Alpha0) + int(code - SDLK_0));
                return true;
            }
            return false;
    }
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    w->headless_ = options.headless;
    // SDL's video and its GL library stay up once started: unloading the GL driver with every window
    // would make it start over each time and drop what it keeps for the process. Video starts again
    // only to change between a display and headless, where headless wins over SDL_VIDEODRIVER.
    static int startedHeadless = -1;
    // -1 means video is not running, 0 that it runs on a display, 1 that it runs headless. A
    // window of the same mode skips the whole block.
    if (startedHeadless != int(options.headless)) {
        if (startedHeadless >= 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Cleared before the attempt, so that after a failed start of video the next Open tries
        // again.
        startedHeadless = -1;
        // SDL picks its driver while video starts, so the hint has to be in place before
        // SDL_InitSubSystem. The reset removes the override a headless start left behind.
        if (options.headless)
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        else
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        // Touches arrive as touches; SDL's copies of them as mouse events would count every finger twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no display to open a window on (") + SDL_GetError() +
                    "); set DISPLAY, or draw headless";
            return nullptr;
        }
        // Without a display SDL falls back to drawing offscreen: a window nobody sees is no window.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!options.headless && driver &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            // Video is stopped again while startedHeadless is still -1, so a later Open starts
            // afresh, perhaps with a display by then.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            error = "no display to open a window on; set DISPLAY (or WAYLAND_DISPLAY), or draw headless";
            return nullptr;
        }
        startedHeadless = int(options.headless);
        // Held for as long as video is up: SDL unloads the GL library with the last window otherwise.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            error = std::string("no OpenGL library: ") + SDL_GetError();
            return nullptr;
        }
    }
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the backend draws into its own picture
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, options.width), std::max(1, options.height), flags);
    if (!w->window_) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // True only when SDL accepted the swap interval. NextFrameSeconds relies on it: if it were
    // wrongly true, nothing would hold the frame rate back.
    w->vsync_ = !options.headless && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (options.headless) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    // SDL gives a rate of 0 when it does not know it; the member then keeps its initial value.
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        w->refreshRate_ = mode.refresh_rate;
    // The drawable can be larger than the size asked for: on a display with a scale of 2, an
    // 800x600 window has 1600x1200 pixels.
    SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
    if (w->width_ <= 0 || w->height_ <= 0) {
        w->width_ = options.width;
        w->height_ = options.height;
    }
    // SDL_TEXTINPUT events arrive only while text input is on; the destructor turns it off again.
    SDL_StartTextInput();
    return w;
}

// Also cleans up after an Open that failed halfway, hence the two checks. The context goes before
// the window it draws to.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
}

bool Window::Attach(engine::Engine& engine) {
    // With several windows another context may be current, and the backend has to be created on
    // this one.
    SDL_GL_MakeCurrent(window_, context_);
    std::string error;
    // The callback keeps a bare pointer to this window, so the window must outlive the backend
    // handed to the renderer.
    auto backend = GlBackend::Create([this] { Swap(); }, error);
    if (!backend) {
        engine::Log::Errorf("Renderer: {}", error);
        return false;
    }
    engine::Renderer::Of(engine).SetBackend(std::move(backend));
    engine::UiSystem::Of(engine);  // the screens drawn and tapped
    UpdateSize(engine);
    return true;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::UpdateSize(engine::Engine& engine) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A drawable of no size leaves the last good one in place, so the screen never shrinks to
    // zero. A square one counts as landscape below.
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
    engine.screen().SetResolution(width_, height_, false);
    engine.screen().orientation =
        width_ >= height_ ? engine::ScreenOrientation::LandscapeLeft : engine::ScreenOrientation::Portrait;
}

// Returns the finger with this id that is still down, or adds one at `at`. Ended fingers are
// passed over, so a second press within the same frame gets an entry of its own and the first can
// still report its end. Use the reference before the next call, which may add to fingers_.
Window::Finger& Window::FingerFor(std::int64_t id, engine::Vec2 at) {
    for (Finger& f : fingers_)
        if (f.id == id && !f.ended) return f;
    Finger f;
    f.id = id;
    f.position = f.shown = at;
    fingers_.push_back(f);
    return fingers_.back();
}

bool Window::PumpEvents(engine::Engine& engine) {
    engine::Input& input = engine.input();
    bool open = true;
    int windowW = 1, windowH = 1;
    // With a window 800 points wide and 1600 pixels of drawable, sx is 2 and a mouse at x 100 is
    // reported at 200.
    SDL_GetWindowSize(window_, &windowW, &windowH);
    // Mouse positions come in window points; the screen is counted in drawable pixels.
    const float sx = float(width_) / float(std::max(windowW, 1)),
                sy = float(height_) / float(std::max(windowH, 1));
    // The app asks for a screen that never sleeps (Screen::neverSleep); SDL holds off the screen saver.
    if (!headless_ && engine.screen().neverSleep != screenSaverHeld_) {
        // Remembers what SDL was last told, so it is called only when the wish changes.
        screenSaverHeld_ = engine.screen().neverSleep;
        if (screenSaverHeld_)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize(engine);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                engine::Key key;
                // Repeats from a held key are dropped, so holding it gives one key down. Typed
                // characters come separately as SDL_TEXTINPUT.
                if (e.key.repeat || !MapKey(e.key.keysym.sym, key)) break;
                if (e.type == SDL_KEYDOWN)
                    input.QueueKeyDown(key);
                else
                    input.QueueKeyUp(key);
                break;
            }
            case SDL_TEXTINPUT:
                input.QueueText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes from touches are ignored here as well, since those
                // fingers arrive as finger events.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouse_ = {float(e.button.x) * sx, float(e.button.y) * sy};
                input.QueuePointer(mouse_, true);
                // A press with Ctrl held adds no finger, because QueueTouches makes up a pinch
                // only while fingers_ is empty. Any other press becomes finger 0.
                if (SDL_GetModState() & KMOD_CTRL) {
                    ctrlPinching_ = true;
                    ctrlAnchor_ = mouse_;
                } else {
                    FingerFor(0, mouse_);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouse_ = {float(e.button.x) * sx, float(e.button.y) * sy};
                input.QueuePointer(mouse_, false);
                // Decided by how the press began, not by Ctrl now: letting go of the key in the
                // middle of a drag does not end the pinch.
                if (ctrlPinching_) {
                    ctrlPinching_ = false;
                    liftPinch_ = true;
                }
                for (Finger& f : fingers_)
                    if (f.id == 0 && !f.ended) {
                        // The finger is only marked here. It stays in the list until QueueTouches
                        // has reported its end.
                        f.position = mouse_;
                        f.ended = true;
                    }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouse_ = {float(e.motion.x) * sx, float(e.motion.y) * sy};
                input.QueuePointer(mouse_, (e.motion.state & SDL_BUTTON_LMASK) != 0);
                if (ctrlPinching_) {
                    // Dragging up 200 pixels multiplies the factor by e, about 2.72, and dragging
                    // back down undoes it. Because the steps multiply, two moves of 100 pixels
                    // give the same as one of 200.
                    pinchFactor_ *= std::exp(-float(e.motion.yrel) * sy / kPinchSpread);
                    break;
                }
                for (Finger& f : fingers_)
                    if (f.id == 0 && !f.ended) f.position = mouse_;
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // One notch up gives 1.1 and two give 1.21; a notch down divides by 1.1. The
                // precise value carries the fractions of smooth scrolling, with the whole-number
                // one as fallback.
                pinchFactor_ *= std::pow(1.1f, e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y));
                ctrlAnchor_ = mouse_;
                wheelPinch_ = true;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window from 0 to 1, so they scale
                // by the drawable size and not by sx and sy.
                engine::Vec2 at{e.tfinger.x * float(width_), e.tfinger.y * float(height_)};
                // Finger 0 is the mouse; touch fingers count from 1.
                std::int64_t id = 1 + (std::int64_t(e.tfinger.fingerId) & 0x3fffffff);
                // A press needs no case of its own, since FingerFor adds an unknown id. The mask
                // and the 1 added above keep the id from ever being 0.
                Finger& f = FingerFor(id, at);
                f.position = at;
                if (e.type == SDL_FINGERUP) f.ended = true;
                break;
            }
            default:
                break;
        }
    }
    // Called once after all events, so the engine gets one list of touches however many moves came
    // in.
    QueueTouches(engine);
    return open;
}

void Window::QueueTouches(engine::Engine& engine) {
    engine::Input& input = engine.input();
    touches_.clear();
    if (fingers_.empty()) {
        // A made-up two-finger pinch, from the wheel or a ctrl-drag, about where it started.
        if (pinchFactor_ != 1.0f && (wheelPinch_ || ctrlPinching_)) {
            // The factor covers only the change since the last list and goes back to 1 afterwards,
            // so each frame with movement reports its own step.
            auto touches = engine::PinchTouches(ctrlAnchor_, kPinchSpread, pinchFactor_);
            pinchTouches_ = touches;
            input.QueueTouches(std::move(touches));
            pinchFactor_ = 1;
            // A wheel has no release, so the lift is requested at once and follows in a later call
            // without new scrolling. During a ctrl-drag the check below holds it back until the
            // button is up.
            liftPinch_ = true;
            wheelPinch_ = false;
            return;
        }
        // Without touches shown before there is nothing to lift, as after a ctrl-click that never
        // moved.
        if (liftPinch_ && !ctrlPinching_ && !pinchTouches_.empty()) {
            input.QueueTouches(engine::LiftedTouches(pinchTouches_));
            pinchTouches_.clear();
            liftPinch_ = false;
        }
        return;
    }
    int next = 0;
    for (Finger& f : fingers_) {
        engine::Touch t;
        t.fingerId = next++;
        t.position = f.position;
        // Measured from where the engine last saw the finger, so several moves within one frame
        // add up to one delta.
        t.deltaPosition = f.position - f.shown;
        if (!f.beganShown) {
            // A press is seen as a beginning first, even when it was released within the same frame.
            t.phase = engine::TouchPhase::Began;
            t.deltaPosition = {0, 0};
            // A press and release within one frame therefore takes two calls: Began now, Ended in
            // the next, because the ended flag stays set.
            f.beganShown = true;
            f.position = f.shown = t.position;
        } else if (f.ended) {
            t.phase = engine::TouchPhase::Ended;
            // Removed after the loop: erasing here would upset the iteration, and the Ended touch
            // still has to be listed.
            f.done = true;
        } else {
            t.phase = t.deltaPosition == engine::Vec2{0, 0} ? engine::TouchPhase::Stationary
                                                            : engine::TouchPhase::Moved;
        }
        f.shown = f.position;
        touches_.push_back(t);
    }
    std::erase_if(fingers_, [](const Finger& f) { return f.done; });
    input.QueueTouches(touches_);
}

double Window::NextFrameSeconds() {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    std::uint64_t now = SDL_GetPerformanceCounter();
    const double refresh = 1.0 / std::max(refreshRate_, 1);
    // The first call has nothing to measure from and returns one refresh period, about 0.0167
    // seconds at 60 Hz.
    if (!lastTicks_) {
        lastTicks_ = now;
        return refresh;
    }
    double elapsed = double(now - lastTicks_) / double(frequency);
    // Without vertical sync the rest of the period is slept: at 60 Hz, 10 ms after the last frame
    // leave 6.67 ms, which the cast cuts to 6.
    if (!vsync_ && elapsed < refresh) {
        SDL_Delay(Uint32((refresh - elapsed) * 1000));
        // Measured again, since SDL_Delay may sleep longer than asked and the step has to match
        // the time that really passed.
        now = SDL_GetPerformanceCounter();
        elapsed = double(now - lastTicks_) / double(frequency);
    }
    // Keeps the real time and not the capped one, so what a stall lost is not carried into the
    // next frame.
    lastTicks_ = now;
    return std::min(elapsed, 0.25);  // a stall (a dragged window) is not a jump in game time
}

}  // namespace platform
