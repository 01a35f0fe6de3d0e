// Vector maths in the game's conventions: left-handed, Y up, +Z forward, angles in degrees.
// Euler angles apply Z, then X, then Y; a positive Y turn takes +Z towards +X.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

constexpr float kRadToDeg = 57.29578f;

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q); // each angle in [0, 360)
Quat identityQuat();

// Rotation whose +Z points along `forward` and whose +Y leans towards `up`.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Turns `from` towards `to` by at most `maxDegrees`; never overshoots.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat slerp(const Quat& a, const Quat& b, float t); // t clamped to [0, 1]
float angleBetween(const Quat& a, const Quat& b);  // degrees

Vec3 reflect(const Vec3& direction, const Vec3& normal);
Vec3 normalizeSafe(const Vec3& v); // zero stays zero

// Critically damped spring towards `target`. A smooth time of 0 lands at once; never overshoots.
float smoothDamp(float current, float target, float& velocity, float smoothSeconds, float maxSpeed,
                 float deltaSeconds);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothSeconds, float maxSpeed,
                float deltaSeconds);

} // namespace sf
