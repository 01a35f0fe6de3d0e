// Late-frame work: runs after routines and tweens, so it acts on the pose they left behind.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace sf {

// Turns its object about `axis`, in the object's own space, by speed x frame time degrees.
class Spin : public Component {
public:
    void describe(Fields& f) override; // axis, speed
    void onLateFrame() override;
    Vec3 axis{0, 0, 1};
    float speed = 360;
};

} // namespace sf
