// The physics world's records of the scene: their life, how they are found, what waits to be
// built and what waits for the step to end; Bullet's objects in their pool; the warnings' words.
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <sstream>

namespace sf {

using namespace physics;

namespace physics {

btCollisionObject* ObjectPool::make() {
    if (free_.empty()) {
        auto* chunk = static_cast<Slot*>(btAlignedAlloc(sizeof(Slot) * kChunk, alignof(Slot)));
        if (!chunk) throw std::bad_alloc();
        chunks_.emplace_back(chunk);
        for (std::size_t i = kChunk; i-- > 0;)
            free_.push_back(&chunk[i]); // handed out in address order
    }
    void* slot = free_.back();
    free_.pop_back();
    return new (slot) btCollisionObject();
}

void ObjectPool::FreeChunk::operator()(Slot* chunk) const {
    btAlignedFree(chunk);
}

void ObjectPool::release(btCollisionObject* o) {
    o->~btCollisionObject();
    free_.push_back(o);
}

std::string spell(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string spell(const Vec3& v) {
    return "(" + spell(v.x) + ", " + spell(v.y) + ", " + spell(v.z) + ")";
}

bool finite(const Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

} // namespace physics

namespace {

// Both sides count alike, as designers expect of friction and bounciness.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

} // namespace

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Only awake objects get their bounding boxes refreshed; we refresh moved statics ourselves.
    dynamics.setForceUpdateAllAabbs(false);
    // Bullet refines the tree of unmoving objects by a share of its leaves each pass, restarted
    // whenever anything comes to rest (a cut piece, every few steps): on a large field that was
    // a fifth of a frame. One refinement a pass keeps the cost flat in the field's size.
    broadphase.m_fupdates = 0;
    // Also asked by Bullet's continuous detection, so that a group's bodies do not stop each other.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&groupFilter);
    dispatcher.setNearCallback(&Impl::nearCallback);
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
}

PhysicsWorld::Impl::~Impl() {
    // The components have gone by now: drop the Bullet side without touching them.
    for (int i = dynamics.getNumCollisionObjects(); i-- > 0;)
        dynamics.removeCollisionObject(dynamics.getCollisionObjectArray()[i]);
    for (ObjectRec* o : objects)
        if (o) {
            for (ColliderRec* r : o->colliders) {
                if (r->object) {
                    if (isStill(r->role)) removeStill(*r->object);
                    pool.release(r->object);
                }
                colliderRecords.destroy(r);
            }
            objectRecords.destroy(o);
        }
    objects.clear();
}

ObjectRec* PhysicsWorld::Impl::find(const Transform& t) {
    const HandleId id = t.handleId();
    if (id.index >= objects.size()) return nullptr;
    ObjectRec* o = objects[id.index];
    return o && o->transformId == id ? o : nullptr;
}

ObjectRec& PhysicsWorld::Impl::objectFor(Transform& t) {
    if (ObjectRec* o = find(t)) return *o;
    const HandleId id = t.handleId();
    if (id.index >= objects.size()) objects.resize(std::max<std::size_t>(id.index + 1, objects.size() * 2));
    assert(!objects[id.index] && "a record outlived its transform");
    ObjectRec* o = objectRecords.make();
    o->transform = &t;
    o->object = &t.object();
    o->transformId = id;
    objects[id.index] = o;
    return *o;
}

void PhysicsWorld::Impl::dropIfEmpty(ObjectRec& o) {
    if (!o.colliders.empty() || o.rigidBody) return;
    unmarkPending(o);
    teardown(o);
    objects[o.transformId.index] = nullptr;
    objectRecords.destroy(&o);
}

void PhysicsWorld::Impl::markPending(ObjectRec& o) {
    if (o.isPending()) return;
    o.pendingIndex = static_cast<std::uint32_t>(pending.size());
    pending.push_back(&o);
}

void PhysicsWorld::Impl::unmarkPending(ObjectRec& o) {
    if (!o.isPending()) return;
    pending[o.pendingIndex] = nullptr;
    o.pendingIndex = ObjectRec::kNotPending;
}

void PhysicsWorld::Impl::buildPending() {
    // In the order they joined, as if each had been built then. A large batch (a scene's field)
    // goes straight into the broadphase's tree of unmoving objects, and its pairs with what moves
    // are found by one pass of tree against tree, not by one tree query per new object.
    batching = pending.size() > 64;
    parentFrame = {};
    if (batching) broadphase.m_deferedcollide = true;
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (ObjectRec* o = pending[i]) build(*o);
    pending.clear();
    if (batching) pending.shrink_to_fit(); // a scene's field is built once: no list its size kept
    if (batching) {
        batching = false;
        parentFrame = {};
        broadphase.m_fixedleft = broadphase.m_sets[1].m_leaves; // refined a little each pass, as Bullet does
        broadphase.m_needcleanup = true;
        broadphase.calculateOverlappingPairs(&dispatcher);
        broadphase.m_deferedcollide = false;
    }
    if (!warmUpDue) return;
    warmUpDue = false;
    // Once without dynamics: the narrow phase meets its new pairs here, not in the first step.
    dynamics.performDiscreteCollisionDetection();
    // No top-down optimisation of the tree here: on a large field it cost more than the whole
    // load, and the frames after it ran slower, not faster.
}

bool PhysicsWorld::Impl::defer(Deferred::Op op, Component& c) {
    if (!stepping) return false;
    deferred.push_back({op, &c});
    return true;
}

void PhysicsWorld::Impl::runDeferred() {
    // Components stay in memory until the end of the frame, so the pointers are still good.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        const Deferred d = deferred[i];
        PhysicsWorld& p = world.physics();
        switch (d.op) {
        case Deferred::AddCollider:
            p.addCollider(static_cast<Collider&>(*d.component));
            break;
        case Deferred::RemoveCollider:
            p.removeCollider(static_cast<Collider&>(*d.component));
            break;
        case Deferred::ColliderChanged:
            p.colliderChanged(static_cast<Collider&>(*d.component));
            break;
        case Deferred::AddBody:
            p.addBody(static_cast<RigidBody&>(*d.component));
            break;
        case Deferred::RemoveBody:
            p.removeBody(static_cast<RigidBody&>(*d.component));
            break;
        case Deferred::BodyChanged:
            p.bodyChanged(static_cast<RigidBody&>(*d.component));
            break;
        }
    }
    deferred.clear();
}

btTransform PhysicsWorld::Impl::poseOf(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

btTransform PhysicsWorld::Impl::aloneTransform(const ColliderRec& r, const btTransform& pose) {
    if (r.role == Role::Character) return btTransform(btQuaternion::getIdentity(), pose * r.center);
    return pose * r.local();
}

btTransform PhysicsWorld::Impl::shapePose(const ColliderRec& r) {
    if (r.object) return r.object->getWorldTransform();
    const BodyRec& b = *r.owner->body;
    return b.parts.size() == 1 ? b.body->getWorldTransform() : b.body->getWorldTransform() * r.local();
}

unsigned PhysicsWorld::Impl::hooksOf(const btCollisionObject* o) {
    const int tag = o->getUserIndex();
    return tag == kTagCollider || tag == kTagBody ? static_cast<unsigned>(o->getUserIndex2()) : 0;
}

void PhysicsWorld::Impl::markHeard(ObjectRec& o) {
    // An object's hooks only grow, so what is kept holds until the next gain.
    const int heard = contactHooks(o);
    for (auto& r : o.colliders)
        if (r->object) r->object->setUserIndex2(heard);
    if (o.body) o.body->body->setUserIndex2(heard);
}

ColliderRec* PhysicsWorld::Impl::colliderAt(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    const BodyRec& b = *static_cast<const BodyRec*>(o->getUserPointer());
    if (b.parts.empty()) return nullptr;
    if (b.parts.size() == 1 || childIndex < 0 || childIndex >= static_cast<int>(b.parts.size()))
        return b.parts[0];
    return b.parts[static_cast<std::size_t>(childIndex)];
}

} // namespace sf
