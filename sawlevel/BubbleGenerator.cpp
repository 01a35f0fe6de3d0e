/*
 * Picks a point with x and y between -1 and 1 and applies one force towards it; without a rigid
 * body it only logs a warning.
 */
#include "sawlevel/BubbleGenerator.h"

#include "platform/physics/RigidBody.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/World.h"

namespace sf {

void BubbleGenerator::onSceneStart() {
    const float x = world().random().range(-1.0f, 1.0f);
    const float y = world().random().range(-1.0f, 1.0f);
    Vec3 d = normalizeSafe(Vec3(x, y, 0) - transform().position());
    // From (3, 0, 4) towards the origin the unit direction is (-0.6, 0, -0.8), which leaves a push
    // of 0.6.
    d.z = 0; // no second normalisation: the push keeps only its in-plane share
    auto* body = getComponent<RigidBody>();
    if (!body) {
        world().log().warning(object().path() + ": BubbleGenerator needs a RigidBody on its object to push");
        return;
    }
    body->addForce(d * static_cast<float>(world().fixedDeltaTime()) * 2000.0f, ForceMode::Force);
}

void BubbleGenerator::requirements(Requirements& r) const {
    r.component<RigidBody>("");
}

} // namespace sf
