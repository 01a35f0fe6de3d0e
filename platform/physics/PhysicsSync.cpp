// Keeping Bullet in step with the scene: moved transforms pushed in before a step, the dynamic
// bodies' poses read back after it.
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

using namespace physics;

void PhysicsWorld::Impl::push(ObjectRec& o) {
    if (o.isPending()) return; // built where it stands when its turn comes
    if ((safeScale(o) - toBt(o.scale)).length2() > 1e-12f) {
        rebuild(o); // shapes are built at the object's scale
        return;
    }
    btTransform pose;
    if (!safePose(o, pose)) {
        o.syncedVersion = o.transform->version(); // refused: Bullet keeps the last pose
        return;
    }
    o.pose = pose;
    if (o.body) {
        BodyRec& b = *o.body;
        const btTransform t = pose * b.offset;
        // A kinematic body's velocity comes from its last pose, which Bullet keeps apart.
        if (b.kinematic)
            b.motion->pose = t;
        else {
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
        b.body->setWorldTransform(t);
        dynamics.updateSingleAabb(b.body.get());
    }
    for (auto& r : o.colliders) {
        if (!r->object) continue;
        btVector3 lo, hi;
        const bool solid = r->role == Role::StaticSolid;
        if (solid) dynamics.getBroadphase()->getAabb(r->object->getBroadphaseHandle(), lo, hi);
        r->object->setWorldTransform(aloneTransform(*r, pose));
        dynamics.updateSingleAabb(r->object);
        if (solid) {
            // Wake what it left and what it reached: sleeping bodies ignore statics.
            btVector3 nlo, nhi;
            dynamics.getBroadphase()->getAabb(r->object->getBroadphaseHandle(), nlo, nhi);
            lo.setMin(nlo);
            hi.setMax(nhi);
            wakeAround(lo, hi);
        }
    }
    o.syncedVersion = o.transform->version();
}

Vec3 PhysicsWorld::Impl::heldSpeed(BodyRec& b, const Vec3& v, float bound) {
    if (worldBounds::finite(v) && glm::length(glm::dvec3(v)) <= bound) return v;
    RigidBody& c = *b.component;
    warnOnce(c.boundsWarnings, kWarnVelocity, c, "RigidBody",
             "the body's velocity " + spell(v) + " is beyond the bound of " + spell(bound) +
                 "; it is held at the bound");
    return worldBounds::finite(v) ? worldBounds::shortened(v, bound) : Vec3(0);
}

void PhysicsWorld::Impl::pushChanged() {
    buildPending();
    const auto& changed = world.changedTransforms();
    if (changed.empty()) return;
    for (const Ref<Transform>& ref : changed) {
        Transform* t = ref.get();
        if (!t) continue;
        ObjectRec* o = find(*t);
        // The version also skips duplicates and our own write-back of dynamic bodies.
        if (o && o->syncedVersion != t->version()) push(*o);
    }
    world.clearChangedTransforms();
}

void PhysicsWorld::Impl::readBack() {
    for (BodyRec* b : dynamicBodies) {
        if (!b->activeBefore && !b->body->isActive()) continue;
        btTransform t = b->body->getWorldTransform() * b->offsetInverse;
        ObjectRec& o = *b->owner;
        if (!worldBounds::within(toVec(t.getOrigin()), worldBounds::kMaxCoordinate)) {
            // Flung out of the world: it stops at the bound (or where it was, if the step went wrong).
            const Vec3 p = toVec(t.getOrigin());
            warnOnce(o.warned, kWarnEscaped, *o.transform, "physics",
                     "the body reached " + spell(p) + ", beyond the world bound of " +
                         spell(worldBounds::kMaxCoordinate) + "; it is stopped at the bound");
            if (worldBounds::finite(p) && finite(toQuat(t.getRotation())))
                t.setOrigin(toBt(worldBounds::clamped(p, worldBounds::kMaxCoordinate)));
            else
                t = o.pose;
            b->body->setWorldTransform(t * b->offset);
            b->body->setInterpolationWorldTransform(t * b->offset);
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            dynamics.updateSingleAabb(b->body.get());
        }
        o.pose = t;
        Transform& tr = *b->owner->transform;
        RigidBody::StepPose& before = b->component->poseBeforeStep_;
        before.position = tr.position();
        before.rotation = tr.rotation();
        tr.setPositionAndRotation(toVec(t.getOrigin()), toQuat(t.getRotation()));
        b->owner->syncedVersion = tr.version();
        before.step = steps;
        before.version = tr.version();
        for (ColliderRec* r : b->followers) {
            r->object->setWorldTransform(aloneTransform(*r, t));
            dynamics.updateSingleAabb(r->object);
        }
    }
}

} // namespace sf
