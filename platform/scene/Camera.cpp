#include "platform/scene/Camera.h"

#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

#include <cmath>

namespace sf {

void Camera::describe(Fields& f) {
    f.field("fieldOfView", fieldOfView);
    f.field("nearClip", nearClip);
    f.field("farClip", farClip);
}

Vec2 Camera::halfExtentAtUnitDepth() const {
    // In double, rounded once: the C libraries' float tangents part by a unit in the last place
    // (glibc's tanf of 30 degrees is one above the true value's nearest float), enough to aim
    // a tap differently and play another game on another platform.
    const float halfHeight =
        static_cast<float>(std::tan(static_cast<double>(glm::radians(fieldOfView) * 0.5f)));
    const float aspect =
        static_cast<float>(world().screenWidth()) / static_cast<float>(world().screenHeight());
    return {halfHeight * aspect, halfHeight};
}

Vec3 Camera::worldToScreenPoint(const Vec3& worldPoint) const {
    const Transform& t = transform();
    const Vec3 view = glm::inverse(t.rotation()) * (worldPoint - t.position());
    // A point in the camera's own plane has no projection; keep the result finite.
    const float depth = std::abs(view.z) < 1e-6f ? std::copysign(1e-6f, view.z) : view.z;
    const Vec2 ndc = Vec2(view.x, view.y) / (depth * halfExtentAtUnitDepth());
    const Vec2 size(world().screenWidth(), world().screenHeight());
    const Vec2 pixels = (ndc + 1.0f) * 0.5f * size;
    return {pixels.x, pixels.y, view.z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    const Vec2 size(world().screenWidth(), world().screenHeight());
    const Vec2 ndc = Vec2(screen.x, screen.y) / size * 2.0f - 1.0f;
    const Vec2 xy = ndc * screen.z * halfExtentAtUnitDepth();
    const Transform& t = transform();
    return t.position() + t.rotation() * Vec3(xy, screen.z);
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
    // The direction comes from depth 1, so that a near plane at 0 still gives one.
    const Vec3 direction = normalizeSafe(screenToWorldPoint({pixels, 1.0f}) - transform().position());
    return {screenToWorldPoint({pixels, nearClip}), direction};
}

} // namespace sf
