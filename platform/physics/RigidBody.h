// A rigid body driven by the simulation (or, when kinematic, by code and tweens) with the
// colliders of its own object. Drag is a game's drag (v *= 1 - drag x dt), not Bullet's
// damping. Frozen axes stay frozen even for velocities set by code. Every value may be set
// while the body is not in the simulation (disabled, inactive object); it is applied when
// the body enters it. What physics cannot hold is refused when it is not a finite number
// (the body keeps its own value) and held at the world bounds otherwise (WorldBounds.h),
// each kind with one warning.
//
// A few settings serve the many light bodies a game lets loose (debris, cut pieces): bodies of
// the same non-zero collision group never collide with one another (they still meet every
// other body and every static collider), and a body may fall asleep sooner than Bullet's two
// seconds of rest, and sooner still once it lies still.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

#include <optional>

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

class RigidBody final : public Component {
public:
    static constexpr float kDefaultSleepSeconds = 2; // Bullet's own
    static constexpr float kStillSeconds = 0.1f;     // how long a body must stay below stillSpeed
    // mass, drag, angularDrag, useGravity, isKinematic, constraints, collisionGroup, sleepSeconds,
    // stillSpeed
    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const; // radians per second
    void setAngularVelocity(const Vec3& v);
    // Force: acts for exactly the next step (a continuous force added once); Acceleration
    // likewise, without the mass; Impulse and VelocityChange: at once.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Whether the simulation has put the body to sleep (a resting body costs nothing).
    bool isSleeping() const;
    void wakeUp();

    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    unsigned constraints() const { return constraints_; }
    void setConstraints(unsigned c);
    // 0: collides with every body. Otherwise never with a body of the same group.
    int collisionGroup() const { return collisionGroup_; }
    void setCollisionGroup(int group);
    // Seconds of rest (below Bullet's sleeping speeds) before the body sleeps; at most 2.
    float sleepSeconds() const { return sleepSeconds_; }
    void setSleepSeconds(float seconds);
    // 0: off. Otherwise a body whose speed (m/s) and turning (rad/s) both stay below it for
    // kStillSeconds sleeps then, before its sleepSeconds are up: a piece lying still on the field
    // stops costing at once, while one that slides or rocks keeps its sleepSeconds.
    float stillSpeed() const { return stillSpeed_; }
    void setStillSpeed(float metresPerSecond);

    // Where the last physics step found the body, for drawing between steps: valid while
    // `step` is the physics world's latest step and the transform is still at `version`
    // (nothing moved it since the step wrote it back). Read-only outside the physics world.
    struct StepPose {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        long step = -1;
        unsigned version = 0;
    };
    const StepPose& poseBeforeStep() const { return poseBeforeStep_; }

    // Internal: the physics world's record of this body.
    void* physicsHandle = nullptr;
    unsigned boundsWarnings = 0; // the kinds of value physics refused or clamped, said once each

private:
    friend class PhysicsWorld;
    void changed(); // tells the physics world when the body is in it
    // The velocity as physics may hold it, or nothing (refused) when it is not finite.
    std::optional<Vec3> held(const Vec3& v, float bound, const char* what);
    void setDragOf(float& field, float d, const char* what);
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    unsigned constraints_ = FreezeNone;
    int collisionGroup_ = 0;
    float sleepSeconds_ = kDefaultSleepSeconds;
    float stillSpeed_ = 0;
    // Kept while the body is not in the simulation, applied when it enters.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    Vec3 pendingForce_{0};
    StepPose poseBeforeStep_;
};

// A velocity with the components that `constraints` freezes set to zero.
Vec3 withoutFrozen(const Vec3& v, unsigned constraints, bool angular);

} // namespace sf
