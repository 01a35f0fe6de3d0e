/*
 * At scene start the placed local position is recorded and the object jumps to its goal; after
 * that each late frame damps it towards a freshly computed goal. Both steps go through wanted(),
 * which dereferences the target, so they check for one first. The spring's velocity is kept per
 * axis between frames.
 */
#include "platform/motion/CameraFollow.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

#include <algorithm>

namespace sf {

void CameraFollow::describe(Fields& f) {
    f.field("target", target);
    f.field("offset", offset);
    f.field("follow", follow);
    f.field("smoothTime", smoothTime);
    f.field("min", min);
    f.field("max", max);
}

Vec3 CameraFollow::wanted() const {
    const Transform* parent = transform().parent();
    const Vec3 at = parent ? parent->inverseTransformPoint(target->position()) : target->position();
    const Vec3 goal = at + offset;
    const Vec3 share = glm::clamp(follow, Vec3(0), Vec3(1));
    // Raising the upper bound to at least the lower keeps the clamp valid: min 5 with max 2 holds
    // that axis at 5.
    return glm::clamp(start_ + share * (goal - start_), min, glm::max(min, max));
}

void CameraFollow::onSceneStart() {
    start_ = transform().localPosition();
    started_ = true;
    if (target) transform().setLocalPosition(wanted());
}

void CameraFollow::onLateFrame() {
    if (!target || !started_) return;
    const Vec3 goal = wanted();
    const Vec3 now = transform().localPosition();
    const float dt = static_cast<float>(world().deltaTime());
    Vec3 next;
    for (int axis = 0; axis < 3; ++axis)
        next[axis] =
            smoothDamp(now[axis], goal[axis], velocity_[axis], std::max(smoothTime[axis], 0.0f), 1e6f, dt);
    if (next != now) transform().setLocalPosition(next);
}

} // namespace sf
