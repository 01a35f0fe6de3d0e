/*
 * Ties the colliders' settings to the physics world. Enabling a collider adds it there, and
 * disabling or destroying takes it out. A size or center setter checks its values, stores them and
 * then asks for a rebuild through shapeChanged. That call does nothing while physicsHandle is
 * null, so changes made before the collider joins are only stored.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <cmath>
#include <string>

namespace sf {

void Collider::describe(Fields& f) {
    f.field("isTrigger", isTrigger_);
    f.field("material", material_);
    f.field("center", center_);
}

void Collider::onEnable() {
    world().physics().addCollider(*this);
}
void Collider::onDisable() {
    world().physics().removeCollider(*this);
}
void Collider::onDestroy() {
    // A disable may have come first; removeCollider then finds physicsHandle null and returns.
    world().physics().removeCollider(*this);
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setMaterial(const PhysicMaterial* m) {
    if (material_ == m) return;
    material_ = m;
    if (physicsHandle) world().physics().colliderMaterialChanged(*this);
}

// The setters call this before they store anything, so one bad number refuses the whole value: a
// size of (1, NaN, 2) leaves all three old components in place. Only finiteness is tested; zero
// and negative numbers pass.
bool Collider::acceptable(std::initializer_list<float> values, const char* what) {
    for (float v : values)
        if (!std::isfinite(v)) {
            warnOnce(boundsWarnings, physics::kWarnShape, *this, "physics",
                     std::string("refused a ") + what +
                         " that is not a finite number; the collider keeps its own");
            return false;
        }
    return true;
}

void Collider::setCenter(const Vec3& c) {
    if (!acceptable({c.x, c.y, c.z}, "center")) return;
    center_ = c;
    shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const {
    const auto* r = static_cast<const physics::ColliderRec*>(physicsHandle);
    // Without a record the collider is not in the physics world, and a role other than Part or
    // Follower has no body to report, so the owner's body is read for those two alone.
    if (!r || (r->role != physics::Role::Part && r->role != physics::Role::Follower)) return nullptr;
    return r->owner->rigidBody;
}

void Collider::shapeChanged() {
    if (physicsHandle) world().physics().colliderChanged(*this);
}

void BoxCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("size", size_);
}

void BoxCollider::setSize(const Vec3& s) {
    if (!acceptable({s.x, s.y, s.z}, "size")) return;
    size_ = s;
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    return {.kind = ColliderShape::Box, .size = size_};
}

void SphereCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("radius", radius_);
}

void SphereCollider::setRadius(float r) {
    if (!acceptable({r}, "radius")) return;
    radius_ = r;
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    return {.kind = ColliderShape::Sphere, .radius = radius_};
}

void CapsuleCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("radius", radius_);
    f.field("height", height_);
    f.enumeration("direction", direction_, {{"X", 0}, {"Y", 1}, {"Z", 2}});
}

void CapsuleCollider::setSize(float radius, float height) {
    if (!acceptable({radius, height}, "size")) return;
    radius_ = radius;
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    return {.kind = ColliderShape::Capsule, .radius = radius_, .height = height_, .direction = direction_};
}

} // namespace sf
