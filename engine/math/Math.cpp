/*
 * Implements the rotation, interpolation and comparison helpers on glm, as functions without
 * shared state. Rotations are built from AngleAxis turns and read back through a matrix, so
 * EulerFromQuat must match the multiplication order in QuatFromEuler.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0;  // a value that rounds up to 360 reads as 0
    return r;
}

}  // namespace

Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

// The axis may have any length except zero, since it is normalised here.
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
    // Rounding can push the value slightly past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The limit is reached at about 89.7 degrees of x. Beyond it y and z turn about nearly the
    // same axis and cannot be told apart.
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

// The tolerance grows with the larger value but never drops below 0.000008: near 1000 it is about
// 0.001.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}

bool SamePosition(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float length = glm::length(d);
    // Returning the target itself makes arrival exact, and the zero test prevents a division by
    // zero below.
    if (length <= maxDelta || length == 0.0f) return target;
    return current + d / length * maxDelta;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    return a + (b - a) * t;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
    if (glm::dot(direction, direction) < 1e-12f) return QuatIdentity();
    Vec3 f = glm::normalize(direction);
    Vec3 r = glm::cross(up, f);
    // With direction parallel to up the cross product vanishes. Looking straight up with the
    // default up, the z axis steps in and gives right = (-1, 0, 0).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3{0, 0, 1}, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
