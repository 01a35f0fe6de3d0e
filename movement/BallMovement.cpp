/*
 * Trails a carried ball behind the followed transform by damping its position each frame, and
 * leaves it where it is once that transform is gone.
 */
#include "movement/BallMovement.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

#include <limits>

namespace sf {

void BallMovement::describe(Fields& f) {
    f.field("index", index);
    f.field("followedCube", followedCube);
}

void BallMovement::onFrame() {
    const Transform* followed = followedCube.get();
    if (!followed) return;
    const Vec3 at = transform().position();
    const Vec3 lead = followed->position();
    const Vec3 target(lead.x, at.y, lead.z);
    // With a physics step of 0.02 s, place 1 gives 0.06 s and place 5 gives 0.3 s.
    const float smooth = static_cast<float>(world().fixedDeltaTime()) * static_cast<float>(index) * 3;
    transform().setPosition(smoothDamp(at, target, velocity, smooth, std::numeric_limits<float>::infinity(),
                                       static_cast<float>(world().deltaTime())));
}

} // namespace sf
