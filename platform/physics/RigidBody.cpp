/*
 * Keeps a body's settings and motion on the scene side and passes them to Bullet while the physics
 * world has a record of it in physicsHandle. Velocities and forces go to the Bullet body when
 * simulated() finds one; otherwise velocity_, angularVelocity_ and pendingForce_ collect them. A
 * velocity set by code passes held() first and withoutFrozen() second. The setters for mass,
 * gravity, group, constraints and the kinematic flag write their field and then call changed(),
 * while those for drag and sleep write only the field.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sf {

using physics::BodyRec;
using physics::toBt;
using physics::toVec;

// One mask carries both kinds of axis, and `angular` picks which three bits count. With
// constraints 66 (2 + 64), the vector (1, 2, 3) becomes (0, 2, 3) as a linear velocity and (1, 2,
// 0) as an angular one.
Vec3 withoutFrozen(const Vec3& v, unsigned constraints, bool angular) {
    const unsigned x = angular ? FreezeRotationX : FreezePositionX;
    const unsigned y = angular ? FreezeRotationY : FreezePositionY;
    const unsigned z = angular ? FreezeRotationZ : FreezePositionZ;
    return {constraints & x ? 0.0f : v.x, constraints & y ? 0.0f : v.y, constraints & z ? 0.0f : v.z};
}

namespace {
// The Bullet body of a non-kinematic rigid body in the simulation, or nullptr.
btRigidBody* simulated(void* handle) {
    auto* b = static_cast<BodyRec*>(handle);
    // A kinematic body counts as not simulated, so the velocity setters fall back to the stored
    // fields and isSleeping() answers false for it.
    return b && !b->kinematic ? b->body.get() : nullptr;
}
} // namespace

void RigidBody::describe(Fields& f) {
    f.field("mass", mass_);
    f.field("drag", drag_);
    f.field("angularDrag", angularDrag_);
    f.field("useGravity", useGravity_);
    f.field("isKinematic", isKinematic_);
    int constraints = static_cast<int>(constraints_);
    f.field("constraints", constraints);
    constraints_ = static_cast<unsigned>(constraints) & FreezeAll;
    f.field("collisionGroup", collisionGroup_);
    f.field("sleepSeconds", sleepSeconds_);
    // Clamped after field(), because that call may just have replaced the value. Nothing here
    // calls changed(), so the physics world is not told of values described into a body it already
    // holds.
    sleepSeconds_ = std::clamp(sleepSeconds_, 0.0f, kDefaultSleepSeconds);
    f.field("stillSpeed", stillSpeed_);
    stillSpeed_ = std::isfinite(stillSpeed_) ? std::max(0.0f, stillSpeed_) : 0.0f;
}

void RigidBody::onEnable() {
    world().physics().addBody(*this);
}
void RigidBody::onDisable() {
    world().physics().removeBody(*this);
}
// A body disabled first and destroyed later comes through removeBody twice, so that call has to
// accept a body already taken out.
void RigidBody::onDestroy() {
    world().physics().removeBody(*this);
}

void RigidBody::changed() {
    if (physicsHandle) world().physics().bodyChanged(*this);
}

Vec3 RigidBody::velocity() const {
    // Tests the handle itself rather than simulated(), so a kinematic body in the simulation
    // reports Bullet's velocity too.
    if (auto* b = static_cast<BodyRec*>(physicsHandle)) return toVec(b->body->getLinearVelocity());
    return velocity_;
}

std::optional<Vec3> RigidBody::held(const Vec3& v, float bound, const char* what) {
    if (!worldBounds::finite(v)) {
        warnOnce(boundsWarnings, physics::kWarnVelocity, *this, "RigidBody",
                 std::string("refused the ") + what + " " + physics::spell(v) +
                     ": not a finite number; the body keeps its own");
        return std::nullopt;
    }
    // Measured in double, since squaring a large finite float could overflow. With a bound of 1e4,
    // (3e4, 4e4, 0) has length 5e4 and comes back as (6000, 8000, 0).
    if (glm::length(glm::dvec3(v)) <= bound) return v;
    warnOnce(boundsWarnings, physics::kWarnVelocity, *this, "RigidBody",
             std::string("the ") + what + " " + physics::spell(v) + " is beyond the bound of " +
                 physics::spell(bound) + "; it is held at the bound");
    return worldBounds::shortened(v, bound);
}

void RigidBody::setVelocity(const Vec3& asked) {
    const std::optional<Vec3> v = held(asked, worldBounds::kMaxSpeed, "velocity");
    if (!v) return;
    // Frozen axes are cleared after the bound is applied, so they still count towards the length:
    // with X frozen, (3e4, 4e4, 0) ends as (0, 8000, 0).
    const Vec3 free = withoutFrozen(*v, constraints_, false);
    if (btRigidBody* b = simulated(physicsHandle)) {
        b->setLinearVelocity(toBt(free));
        // Bullet does not move a sleeping body, and setting its velocity does not wake it.
        b->activate(true);
    } else
        velocity_ = free;
}

Vec3 RigidBody::angularVelocity() const {
    if (auto* b = static_cast<BodyRec*>(physicsHandle)) return toVec(b->body->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& asked) {
    const std::optional<Vec3> v = held(asked, worldBounds::kMaxAngularSpeed, "angular velocity");
    if (!v) return;
    const Vec3 free = withoutFrozen(*v, constraints_, true);
    if (btRigidBody* b = simulated(physicsHandle)) {
        b->setAngularVelocity(toBt(free));
        b->activate(true);
    } else
        angularVelocity_ = free;
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (isKinematic_) return; // code moves a kinematic body, forces do not
    if (!worldBounds::finite(force)) {
        warnOnce(boundsWarnings, physics::kWarnForce, *this, "RigidBody",
                 "refused the force " + physics::spell(force) + ": not a finite number");
        return;
    }
    // Too large a finite one is held before the step, where its sum with the others is known.
    const float m = std::max(mass_, 1e-7f);
    if (btRigidBody* b = simulated(physicsHandle)) {
        switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(toBt(force));
            break; // cleared after the next step
        case ForceMode::Acceleration:
            // Bullet divides by the mass again when it integrates, so an acceleration of 3 on a
            // mass of 2 goes in as a force of 6.
            b->applyCentralForce(toBt(force * m));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity bypasses Bullet's per-axis linear factor, so the frozen axes have
            // to be removed here.
            b->setLinearVelocity(b->getLinearVelocity() + toBt(withoutFrozen(force, constraints_, false)));
            break;
        }
        b->activate(true);
        return;
    }
    switch (mode) {
    case ForceMode::Force:
        // Adds up over calls, and frozen axes are still included in the sum.
        pendingForce_ += force;
        break;
    case ForceMode::Acceleration:
        pendingForce_ += force * m;
        break;
    case ForceMode::Impulse:
        // The floor of 1e-7 on m keeps a mass of zero from dividing by zero. An impulse of 10 on a
        // mass of 2 adds 5 m/s.
        velocity_ += withoutFrozen(force / m, constraints_, false);
        break;
    case ForceMode::VelocityChange:
        velocity_ += withoutFrozen(force, constraints_, false);
        break;
    }
}

bool RigidBody::isSleeping() const {
    const btRigidBody* b = simulated(physicsHandle);
    return b && !b->isActive();
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = simulated(physicsHandle)) b->activate(true);
}

void RigidBody::setMass(float m) {
    // Infinity and NaN leave the old mass in place, while a finite 2e6 is stored as 1e6. Zero and
    // negative values pass through unchanged.
    if (!std::isfinite(m) || m > worldBounds::kMaxMass) {
        warnOnce(boundsWarnings, physics::kWarnMass, *this, "RigidBody",
                 "the mass " + physics::spell(m) +
                     (std::isfinite(m) ? " is beyond the bound of " + physics::spell(worldBounds::kMaxMass) +
                                             "; it is held at the bound"
                                       : " is not a finite number; the body keeps its own"));
        if (!std::isfinite(m)) return;
        m = worldBounds::kMaxMass;
    }
    mass_ = m;
    changed();
}

void RigidBody::setDrag(float d) {
    setDragOf(drag_, d, "drag");
}
void RigidBody::setAngularDrag(float d) {
    setDragOf(angularDrag_, d, "angular drag");
}

void RigidBody::setDragOf(float& field, float d, const char* what) {
    if (!std::isfinite(d)) {
        warnOnce(boundsWarnings, physics::kWarnDrag, *this, "RigidBody",
                 std::string("refused a ") + what + " that is not a finite number; the body keeps its own");
        return;
    }
    field = d;
}

void RigidBody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    changed();
}

void RigidBody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    changed();
}

void RigidBody::setCollisionGroup(int group) {
    if (collisionGroup_ == group) return;
    collisionGroup_ = group;
    changed();
}

void RigidBody::setSleepSeconds(float seconds) {
    sleepSeconds_ = std::clamp(seconds, 0.0f, kDefaultSleepSeconds);
}

void RigidBody::setStillSpeed(float metresPerSecond) {
    stillSpeed_ = std::isfinite(metresPerSecond) ? std::max(0.0f, metresPerSecond) : 0.0f;
}

void RigidBody::setConstraints(unsigned c) {
    // Bits outside FreezeAll are dropped: 3 becomes 2, which is FreezePositionX alone.
    constraints_ = c & FreezeAll;
    // Stored velocities lose the newly frozen axes now, because unfreezing later must not bring
    // the old motion back.
    velocity_ = withoutFrozen(velocity_, constraints_, false);
    angularVelocity_ = withoutFrozen(angularVelocity_, constraints_, true);
    changed();
}

} // namespace sf
