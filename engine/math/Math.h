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

}  // namespace engine
