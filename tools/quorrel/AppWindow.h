#pragma once
// `quorrel app`: the app in a window, at the display's rate, until the window is closed or the app
// quits. Closing tears the session down in order: the engine's components first (downloads stop,
// their partial files are dropped), then the preference store, then the window.
#include <string>

#include "tools/quorrel/Session.h"

namespace quorrel {

struct AppWindowOptions {
    SessionOptions session;
    int width = 540;  // a portrait phone's shape
    int height = 960;
    bool headless = false;
    int maxFrames = 0;  // 0: until closed (tests stop after a few)
    std::string shotFile;  // when set, the last frame drawn is written here as a PNG on closing
};

// "540x960" → 540, 960; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

// The exit status: 0 after a clean close, 2 when the window or the session cannot be opened.
int RunAppWindow(const AppWindowOptions& options);

}  // namespace quorrel
