/*
 * Hands each move to the physics world, which shifts the object, and keeps the grounded answer and
 * the velocity that come out of it.
 */
#include "platform/physics/CharacterController.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void CharacterController::describe(Fields& f) {
    f.field("radius", radius);
    f.field("height", height);
    f.field("center", center_);
    f.field("stepOffset", stepOffset);
    f.field("skinWidth", skinWidth);
    f.field("slopeLimit", slopeLimit);
}

ColliderShape CharacterController::shape() const {
    return {
        .kind = ColliderShape::Capsule, .radius = radius, .height = height, .direction = 1, .upright = true};
}

int CharacterController::move(const Vec3& motion) {
    const Vec3 before = transform().position();
    bool grounded = false;
    const int flags = world().physics().moveCharacter(*this, motion, grounded);
    grounded_ = grounded;
    const double dt = world().deltaTime();
    // Measured from where the object ended up, so a wall that stops it cuts the velocity: 0.1
    // units in a 0.02 s frame give 5 per second. A zero frame time gives zero, not a division by
    // zero.
    velocity_ = dt > 0 ? (transform().position() - before) / static_cast<float>(dt) : Vec3(0);
    return flags;
}

} // namespace sf
