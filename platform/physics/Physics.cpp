// The physics world's face to the scene: the step, gravity, and colliders and bodies coming,
// going and changing (built now, waiting for the next step, or deferred while Bullet steps).
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sf {

using namespace physics;

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(double seconds) {
    Impl& m = *impl_;
    ++m.steps;
    m.pushChanged();
    const float dt = static_cast<float>(seconds);
    for (BodyRec* b : m.dynamicBodies) {
        btRigidBody& body = *b->body;
        b->activeBefore = body.isActive();
        if (!b->activeBefore) {
            b->stillSteps = 0; // woken, it is still for a moment before it moves: count afresh
            continue;
        }
        const RigidBody& c = *b->component;
        const unsigned k = c.constraints();
        // Drag takes a share of the speed each step: a drag of 2 at a step of 0.02 s keeps 0.96 of
        // it. The floor at 0 keeps a drag above 1/dt from reversing the motion, and a drag that is
        // not finite counts as none.
        const float linear = std::isfinite(c.drag()) ? std::max(0.0f, 1 - c.drag() * dt) : 1.0f;
        const float angular =
            std::isfinite(c.angularDrag()) ? std::max(0.0f, 1 - c.angularDrag() * dt) : 1.0f;
        const Vec3 v = withoutFrozen(toVec(body.getLinearVelocity()) * linear, k, false);
        const Vec3 w = withoutFrozen(toVec(body.getAngularVelocity()) * angular, k, true);
        body.setLinearVelocity(toBt(m.heldSpeed(*b, v, worldBounds::kMaxSpeed)));
        body.setAngularVelocity(toBt(m.heldSpeed(*b, w, worldBounds::kMaxAngularSpeed)));
        // A force may change the velocity in one step by at most the speed bound.
        const double limit = worldBounds::kMaxSpeed / (dt * body.getInvMass());
        const Vec3 force = toVec(body.getTotalForce());
        // The limit is the speed bound times mass over dt: for a 2 kg body at 0.02 s, 100 times
        // the bound. Finiteness is tested first, since a NaN length would compare false and pass.
        if (!worldBounds::finite(force) || glm::length(glm::dvec3(force)) > limit) {
            RigidBody& component = *b->component;
            warnOnce(component.boundsWarnings, kWarnForce, component, "RigidBody",
                     "a force of " + spell(force) + " would fling the body beyond the speed bound of " +
                         spell(worldBounds::kMaxSpeed) + " m/s; it is held to what reaches the bound");
            // Bullet clears the total force as a whole, so a force that is too large is put back
            // shortened, while one that is not finite is dropped.
            body.clearForces();
            if (worldBounds::finite(force))
                body.applyCentralForce(toBt(worldBounds::shortened(force, static_cast<float>(limit))));
        }
        m.hastenSleep(*b, dt);
    }
    // While this is set, the add, remove and change calls below are put off by defer. It must be
    // cleared before runDeferred, so that they then take effect, and that comes before the
    // read-back and the contacts, which so work on what is left.
    m.stepping = true;
    const auto began = std::chrono::steady_clock::now();
    m.dynamics.stepSimulation(dt, 0); // one step of exactly `seconds`
    simulationSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    m.stepping = false;
    m.runDeferred();
    m.readBack();
    m.collectContacts();
}

long PhysicsWorld::stepCount() const {
    return impl_->steps;
}

void PhysicsWorld::warmUp() {
    // With the colliders still waiting: the scene's start may change them yet.
    impl_->warmUpDue = true;
}

Vec3 PhysicsWorld::gravity() const {
    return toVec(impl_->dynamics.getGravity());
}

void PhysicsWorld::setGravity(const Vec3& asked) {
    Vec3 g = asked;
    if (!worldBounds::finite(g)) {
        world_.log().warning("physics: refused the gravity " + spell(g) + ": not a finite number; it stays " +
                             spell(gravity()));
        return;
    }
    // Measured in doubles, because squaring a large but finite float can overflow: 1e20 squared is
    // 1e40, beyond what a float holds.
    if (glm::length(glm::dvec3(g)) > worldBounds::kMaxSpeed) {
        g = worldBounds::shortened(g, worldBounds::kMaxSpeed);
        world_.log().warning("physics: the gravity " + spell(asked) + " is beyond the bound of " +
                             spell(worldBounds::kMaxSpeed) + " m/s^2; it is held at the bound");
    }
    impl_->dynamics.setGravity(toBt(g));
    // Bullet passes it to awake bodies only.
    for (BodyRec* b : impl_->dynamicBodies)
        if (b->component->useGravity()) b->body->setGravity(toBt(g));
}

std::size_t PhysicsWorld::bodyCount() const {
    std::size_t waiting = 0;
    // Colliders still waiting are not in Bullet yet, so they are counted here: two waiting objects
    // with 3 and 1 colliders add 4. An entry of the list can be null and is passed over.
    for (const ObjectRec* o : impl_->pending)
        if (o) waiting += o->colliders.size();
    return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects()) + impl_->stillCount + waiting;
}

void PhysicsWorld::addCollider(Collider& c) {
    Impl& m = *impl_;
    // A collider with a record has already joined, so a second add does nothing.
    if (m.defer(Impl::Deferred::AddCollider, c) || c.physicsHandle) return;
    // Given once and kept through removal, so a collider disabled and enabled again keeps its
    // place in the reporting order. Zero means it has none yet.
    if (!c.physicsSerial) c.physicsSerial = m.nextSerial++;
    ObjectRec& o = m.objectFor(c.transform());
    // A body-less object new to physics waits, to be built as it is at the next step or query.
    const bool waits = !o.rigidBody && (o.isPending() || o.colliders.empty());
    // There are three ways in. A waiting object is only marked; where changesAlone holds, just the
    // new collider is built beside the others; otherwise the whole object is torn down and built
    // again with it. The choice is made before the record is pushed, because it depends on whether
    // the object had colliders until now.
    const bool alone = !waits && m.changesAlone(o);
    if (!waits && !alone) m.teardown(o);
    ColliderRec* r = m.colliderRecords.make();
    r->collider = &c;
    r->owner = &o;
    c.physicsHandle = r;
    o.colliders.push_back(r);
    if (waits)
        m.markPending(o);
    else if (!alone)
        m.build(o);
    else {
        ColliderRec& added = *o.colliders.back();
        m.buildShape(added, toBt(o.scale));
        m.buildStatic(added, o.pose);
    }
}

void PhysicsWorld::removeCollider(Collider& c) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::RemoveCollider, c) || !c.physicsHandle) return;
    auto& rec = *static_cast<ColliderRec*>(c.physicsHandle);
    ObjectRec& o = *rec.owner;
    const bool waiting = o.isPending(); // nothing of it is in Bullet yet
    const bool alone = !waiting && m.changesAlone(o);
    // Bullet's side goes first, while the record it was built from still exists; the record is
    // destroyed after that. A waiting object has nothing to tear down.
    if (alone)
        m.teardownAlone(rec);
    else if (!waiting)
        m.teardown(o);
    o.colliders.eraseIf([&](const ColliderRec* r) { return r == &rec; });
    m.colliderRecords.destroy(&rec);
    c.physicsHandle = nullptr;
    // An object left with neither colliders nor a body is dropped. Otherwise the remaining
    // colliders are built again only if the whole object was torn down above.
    if (o.colliders.empty() && !o.rigidBody)
        m.dropIfEmpty(o);
    else if (!alone && !waiting)
        m.build(o);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::ColliderChanged, c) || !c.physicsHandle) return;
    auto& rec = *static_cast<ColliderRec*>(c.physicsHandle);
    ObjectRec& o = *rec.owner;
    if (o.isPending()) return; // built as it is then
    // A collider that cannot change alone takes its whole object through a rebuild; one that can
    // is replaced by itself, and its neighbours stay as they are.
    if (!m.changesAlone(o)) {
        m.rebuild(o);
        return;
    }
    m.teardownAlone(rec);
    m.buildShape(rec, toBt(o.scale));
    m.buildStatic(rec, o.pose);
}

void PhysicsWorld::colliderMaterialChanged(Collider& c) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::ColliderChanged, c) || !c.physicsHandle) return;
    auto& rec = *static_cast<ColliderRec*>(c.physicsHandle);
    btCollisionObject* target = rec.object;
    // A body takes its material from its first solid collider, as it was built.
    if (!target && rec.owner->body && rec.owner->body->parts.front() == &rec)
        target = rec.owner->body->body.get();
    // Nothing to set for a collider that is not built yet, or for a later part of a body, whose
    // material the body does not use.
    if (!target) return;
    target->setFriction(frictionOf(c));
    target->setRestitution(bouncinessOf(c));
}

void PhysicsWorld::addBody(RigidBody& b) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::AddBody, b) || b.physicsHandle) return;
    ObjectRec& o = m.objectFor(b.transform());
    if (o.rigidBody) return; // one body per object: a second one stays out of the simulation
    // Colliders already here were built without a body, so they are taken down and built again as
    // belonging to it.
    m.teardown(o);
    o.rigidBody = &b;
    m.build(o);
}

void PhysicsWorld::removeBody(RigidBody& b) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::RemoveBody, b)) return;
    ObjectRec* o = m.find(b.transform());
    // A second body on the object was never taken in, so its removal must leave the first one
    // alone.
    if (!o || o->rigidBody != &b) return;
    m.teardown(*o);
    o->rigidBody = nullptr;
    // Colliders outlast the body: any that remain are built again without it.
    if (o->colliders.empty())
        m.dropIfEmpty(*o);
    else
        m.build(*o);
}

void PhysicsWorld::contactHooksGained(SceneObject& object) {
    if (ObjectRec* o = impl_->find(object.transform())) Impl::markHeard(*o);
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::BodyChanged, b) || !b.physicsHandle) return;
    BodyRec& r = *static_cast<BodyRec*>(b.physicsHandle);
    // Only one branch runs, and the widest change is tested first: a body that switches to or from
    // kinematic and changes its group at once is rebuilt, not regrouped.
    if (r.kinematic != b.isKinematic())
        m.rebuild(*r.owner);
    else if (r.collisionGroup != b.collisionGroup())
        m.regroup(r); // a cut piece joins its group
    else
        m.applyBodySettings(r);
}

} // namespace sf
