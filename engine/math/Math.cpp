#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0;  // a value that rounds up to 360 reads as 0
    return r;
}

}  // namespace

Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vec3 EulerFromQuat(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Rotation matrix of Ry * Rx * Rz; x comes from element (1,2) = -sin(x).
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}

}  // namespace engine
