// A perspective camera; the main camera is the first enabled one on an object tagged
// "MainCamera". Screen points are pixels from the bottom left, with z the depth in front.
#pragma once

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace sf {

struct Ray {
    Vec3 origin{0}, direction{0, 0, 1};
};

class Camera : public Component {
public:
    void describe(Fields& f) override; // fieldOfView, nearClip, farClip
    Vec3 worldToScreenPoint(const Vec3& world) const;
    // (x, y) pixels and z the distance along the view direction.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Ray screenPointToRay(Vec2 pixels) const;

    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
};

} // namespace sf
