// A rigid body driven by the simulation (or, when kinematic, by code and tweens) with the
// colliders of its own object. Drag is a game's drag (v *= 1 - drag x dt), not Bullet's
// damping. Frozen axes stay frozen even for velocities set by code.
#pragma once

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace sf {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Numbered as designers know them.
enum Constraint : unsigned {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

class RigidBody : public Component {
public:
    void describe(Fields& f) override; // mass, drag, angularDrag, useGravity, isKinematic, constraints
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& v);
    // Force: acts for exactly the next step (a continuous force added once); Impulse: at once.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d) { drag_ = d; }
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d) { angularDrag_ = d; }
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    unsigned constraints() const { return constraints_; }
    void setConstraints(unsigned c);

    // Internal: the physics world's record of this body.
    void* physicsHandle = nullptr;

private:
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    unsigned constraints_ = FreezeNone;
    Vec3 velocity_{0}; // kept while the body is not in the simulation
    Vec3 angularVelocity_{0};
};

// Moves a capsule by a vector, sliding along what it meets, and tells whether it stands
// on something. Our own, on capsule sweeps; it has no gravity of its own.
class CharacterController : public Component {
public:
    void describe(Fields& f) override; // radius, height, center, stepOffset, skinWidth, slopeLimit
    void onEnable() override;
    void onDisable() override;
    // Returns the flags of what was hit (1 sides, 2 above, 4 below).
    int move(const Vec3& motion);
    bool isGrounded() const { return grounded_; }
    Vec3 velocity() const { return velocity_; }

    float radius = 0.5f;
    float height = 2;
    Vec3 center{0, 1, 0};
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float slopeLimit = 45;
    void* physicsHandle = nullptr;

private:
    bool grounded_ = false;
    Vec3 velocity_{0};
};

} // namespace sf
