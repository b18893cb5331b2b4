#pragma once
// The engine's math, on glm. One convention throughout: left-handed, y up, z forward; Euler angles in
// degrees, applied z first, then x, then y (rotation = Ry * Rx * Rz); angles read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kVecZero{0, 0, 0};
inline constexpr Vec3 kVecOne{1, 1, 1};

Quat QuatIdentity();
Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);  // each angle in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
Vec3 Rotate(const Quat& q, const Vec3& v);
float Clamp01(float v);
float Lerp(float a, float b, float t);
// Floating comparison with Unity-like tolerance for tests and change checks.
bool Approximately(float a, float b);

// The engine's vector equality: closer than 1e-5 (what "has it arrived" asks).
bool SamePosition(const Vec3& a, const Vec3& b);
// `current` moved toward `target` by at most `maxDelta`, never past it.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
// The rotation whose forward (+z) points along `direction` with `up` kept up; identity for a zero direction.
Quat LookRotation(const Vec3& direction, const Vec3& up = Vec3{0, 1, 0});

}  // namespace engine
