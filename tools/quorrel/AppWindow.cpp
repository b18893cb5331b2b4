/*
 * Runs the app in a platform window and turns a size text into numbers. The window is opened
 * first, then a log sink that copies engine messages to stderr, then the session, whose engine is
 * attached to the window. Each turn of the loop pumps events, runs one engine frame and asks the
 * window how long the next frame is. Closing goes the other way, with the sink removed last so
 * that messages logged while closing still appear.
 */
#include "tools/quorrel/AppWindow.h"

#include <fmt/format.h>

#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "platform/window/Window.h"

namespace quorrel {

bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    // The first number must end exactly at the 'x', so "540 x960" is refused.
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // A missing number reads as 0 and fails the lower limit, as in "540x"; anything after the
    // second number fails on `*end`. The outputs are written only after this, so a refused text
    // leaves them unchanged.
    if (*end || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = int(w);
    height = int(h);
    return true;
}

int RunAppWindow(const AppWindowOptions& options) {
    platform::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.headless = options.headless;
    std::string error;
    // Opened first, so that the app starts at the window's size.
    auto window = platform::Window::Open(windowOptions, error);
    if (!window) {
        fmt::print(stderr, "quorrel app: {}\n", error);
        return 2;
    }
    int sink = engine::Log::AddSink([](const engine::LogEntry& e) {
        const char* level = e.level == engine::LogLevel::Error     ? "error: "
                            : e.level == engine::LogLevel::Warning ? "warning: "
                                                                   : "";
        fmt::print(stderr, "{}{}\n", level, engine::StripColourTags(e.message));
    });
    SessionOptions sessionOptions = options.session;
    sessionOptions.audio = true;  // the window sounds and hears; without a device it falls back to silence
    auto session = Session::Open(sessionOptions, error);
    if (!session) {
        if (!error.empty()) fmt::print(stderr, "quorrel app: {}\n", error);
        engine::Log::RemoveSink(sink);
        return 2;
    }
    engine::Engine& engine = session->engine();
    if (!window->Attach(engine)) {
        session.reset();
        engine::Log::RemoveSink(sink);
        return 2;
    }
    // No frame has been timed yet, so the first one takes its length from the refresh rate.
    double dt = 1.0 / window->refreshRate();
    for (int frame = 0; options.maxFrames <= 0 || frame < options.maxFrames; ++frame) {
        if (!window->PumpEvents(engine)) break;
        engine.Frame(float(dt));
        if (engine.quitRequested()) break;
        dt = window->NextFrameSeconds();
    }
    int status = 0;
    if (!options.shotFile.empty()) {
        // The picture has to be read while the session lives, since the renderer is reached
        // through its engine.
        engine::ImageRGBA image;
        if (!engine::Renderer::Of(engine).ReadScreen(image) || !engine::WritePng(options.shotFile, image)) {
            fmt::print(stderr, "quorrel app: no picture of the window written to {}\n", options.shotFile);
            status = 2;
        }
    }
    session.reset();
    window.reset();
    engine::Log::RemoveSink(sink);
    return status;
}

}  // namespace quorrel
