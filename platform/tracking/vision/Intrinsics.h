#pragma once
// A pinhole camera: focal lengths and principal point in pixels for one frame size, with OpenCV's
// distortion coefficients. Frames of another size are served by scaling (ScaledTo).
#include <array>

namespace platform::vision {

struct Intrinsics {
    double fx = 0, fy = 0, cx = 0, cy = 0;  // pixels
    int width = 0, height = 0;              // the frame size they are for
    std::array<double, 5> distortion{};     // k1 k2 p1 p2 k3 (OpenCV order)

    // A pinhole camera with this horizontal field of view, principal point at the centre.
    static Intrinsics FromFieldOfView(int width, int height, double horizontalDegrees);
    // The same camera for another frame size (scales fx, fy, cx, cy).
    Intrinsics ScaledTo(int width, int height) const;
    bool valid() const { return fx > 0 && fy > 0 && width > 0 && height > 0; }
};

}  // namespace platform::vision
