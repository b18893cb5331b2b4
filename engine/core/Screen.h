#pragma once
// The device screen as the app sees it: size, orientation and the auto-rotation permissions.

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

struct Screen {
    int width = 1920;
    int height = 1080;
    bool fullScreen = true;
    int vSyncCount = 0;
    bool neverSleep = false;  // the screen never dims or sleeps while set (the window holds off the screen saver)
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;

    void SetResolution(int w, int h, bool full) {
        width = w;
        height = h;
        fullScreen = full;
    }
};

}  // namespace engine
