#include "platform/motion/Spin.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace sf {

void Spin::describe(Fields& f) {
    f.field("axis", axis);
    f.field("speed", speed);
}

void Spin::onLateFrame() {
    const Vec3 unit = normalizeSafe(axis);
    if (unit == Vec3(0)) return;
    const float degrees = speed * static_cast<float>(world().deltaTime());
    // Multiplied on the right: the axis is in the object's own space.
    transform().setLocalRotation(
        glm::normalize(transform().localRotation() * glm::angleAxis(glm::radians(degrees), unit)));
}

} // namespace sf
