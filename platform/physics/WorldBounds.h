// The world physics can hold. Bullet's broadphase quantises positions and sizes into a bounded
// grid and corrupts its pair cache on values far outside it (non-finite numbers, coordinates of
// 1e38, scales of 1e20), so the scene loader refuses such values and the physics wrapper clamps
// whatever play computes before it hands it to Bullet. Scene files document the same bounds.
#pragma once

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace sf::worldBounds {

inline constexpr float kMaxCoordinate = 1.0e5f; // any axis of a position, in metres
inline constexpr float kMaxScale = 1.0e4f;      // any axis of a local scale, in magnitude
inline constexpr float kMaxExtent = 1.0e4f;     // a collider's size, radius or height, after scale
// What play may ask of a body, so that one step cannot carry it far beyond the bounds above.
inline constexpr float kMaxSpeed = 1.0e4f;        // a body's linear speed, m/s; gravity's size, m/s^2
inline constexpr float kMaxAngularSpeed = 1.0e3f; // a body's turning speed, rad/s
inline constexpr float kMaxMass = 1.0e6f;         // a body's mass, kg

inline bool within(float v, float bound) {
    return std::isfinite(v) && std::abs(v) <= bound;
}
inline bool within(const Vec3& v, float bound) {
    return within(v.x, bound) && within(v.y, bound) && within(v.z, bound);
}
inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Each axis of a finite vector held to [-bound, bound].
inline Vec3 clamped(const Vec3& v, float bound) {
    return {std::clamp(v.x, -bound, bound), std::clamp(v.y, -bound, bound), std::clamp(v.z, -bound, bound)};
}
// A finite vector shortened to at most `bound`, keeping its direction.
inline Vec3 shortened(const Vec3& v, float bound) {
    const double x = v.x, y = v.y, z = v.z; // squares of 1e38 would overflow a float
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length <= bound) return v;
    const double k = bound / length;
    return {static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(z * k)};
}

} // namespace sf::worldBounds
