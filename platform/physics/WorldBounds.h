// The world physics can hold. Bullet's broadphase quantises positions and sizes into a bounded
// grid and corrupts its pair cache on values far outside it (non-finite numbers, coordinates of
// 1e38, scales of 1e20), so the scene loader refuses such values and the physics wrapper clamps
// whatever play computes before it hands it to Bullet. Scene files document the same bounds.
#pragma once

#include "platform/core/Math.h"

#include <cmath>

namespace sf::worldBounds {

inline constexpr float kMaxCoordinate = 1.0e5f; // any axis of a position, in metres
inline constexpr float kMaxScale = 1.0e4f;      // any axis of a local scale, in magnitude
inline constexpr float kMaxExtent = 1.0e4f;     // a collider's size, radius or height, after scale

inline bool within(float v, float bound) { return std::isfinite(v) && std::abs(v) <= bound; }
inline bool within(const Vec3& v, float bound) {
    return within(v.x, bound) && within(v.y, bound) && within(v.z, bound);
}

} // namespace sf::worldBounds
