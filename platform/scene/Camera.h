// A perspective camera on a scene object, looking along its transform's +Z with +Y up. The
// world's main camera is the first enabled one on an object tagged "MainCamera"
// (World::mainCamera()). Screen points are pixels of the world's screen size from the
// bottom left, with z the depth along the view direction; the camera's scale is ignored.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace sf {

struct Ray {
    Vec3 origin{0}, direction{0, 0, 1};
};

class Camera : public Component {
public:
    void describe(Fields& f) override; // fieldOfView, nearClip, farClip
    // (x, y) pixels and z the depth along the view direction (negative behind the camera).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    // The inverse: `screen` is (x, y) pixels and z the depth along the view direction.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    // From the near plane through the pixel, direction normalised.
    Ray screenPointToRay(Vec2 pixels) const;

    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;

private:
    // Half extents of the view at depth 1, in world units.
    Vec2 halfExtentAtUnitDepth() const;
};

} // namespace sf
