#include "platform/tracking/vision/Intrinsics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::vision {

Intrinsics Intrinsics::FromFieldOfView(int width, int height, double horizontalDegrees) {
    Intrinsics in;
    in.width = std::max(width, 1);
    in.height = std::max(height, 1);
    // A field of view outside (1, 179) degrees has no pinhole camera; clamp rather than divide by zero.
    double fov = std::clamp(horizontalDegrees, 1.0, 179.0) * std::numbers::pi / 180.0;
    in.fx = in.fy = 0.5 * in.width / std::tan(0.5 * fov);
    in.cx = 0.5 * in.width;
    in.cy = 0.5 * in.height;
    return in;
}

Intrinsics Intrinsics::ScaledTo(int w, int h) const {
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return *this;
    Intrinsics out = *this;
    double sx = double(w) / width, sy = double(h) / height;
    out.fx *= sx;
    out.cx *= sx;
    out.fy *= sy;
    out.cy *= sy;
    out.width = w;
    out.height = h;
    return out;
}

}  // namespace platform::vision
