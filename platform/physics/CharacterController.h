// Moves an upright capsule by a vector, sliding along what it meets, and tells whether it
// stands on something. Our own, on capsule sweeps against the solid colliders; it has no
// gravity of its own (the game applies its own). It is a collider too: it enters and leaves
// trigger volumes like any other, and solid things do not push it.
#pragma once

#include "platform/physics/Collider.h"

namespace sf {

// What a move touched, as flags.
enum CollisionFlags : int {
    CollidedNone = 0,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

class CharacterController : public Collider {
public:
    CharacterController() { center_ = {0, 1, 0}; }
    void describe(Fields& f) override; // radius, height, center, stepOffset, skinWidth, slopeLimit
    // Moves by `motion` (world units) at once; returns the CollisionFlags of what was hit.
    int move(const Vec3& motion);
    // Whether the last move ended with ground below, within the skin width.
    bool isGrounded() const { return grounded_; }
    // The motion the last move made, per second of the frame it ran in.
    Vec3 velocity() const { return velocity_; }
    ColliderShape shape() const override;

    float radius = 0.5f;
    float height = 2;
    float stepOffset = 0.3f; // kept for scenes; the controller does not climb steps
    float skinWidth = 0.08f; // gap kept to what it meets
    float slopeLimit = 45;   // degrees: steeper ground counts as a wall

private:
    bool grounded_ = false;
    Vec3 velocity_{0};
};

} // namespace sf
