#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <new>
#include <sstream>

namespace sf {

using namespace physics;

namespace physics {

int maskOf(int group) {
    switch (group) {
    case kStaticSolid:
        return kDynamic | kBodyTrigger;
    case kStaticTrigger:
        return kDynamic | kKinematic | kBodyTrigger | kCharacter;
    case kDynamic:
        return kStaticSolid | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger;
    case kKinematic:
        return kStaticTrigger | kDynamic | kBodyTrigger;
    case kBodyTrigger:
        return kStaticSolid | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger | kCharacter;
    case kCharacter:
        return kStaticTrigger | kBodyTrigger;
    }
    return 0;
}

ObjectPool::Ptr ObjectPool::make() {
    if (free_.empty()) {
        auto* chunk = static_cast<Slot*>(btAlignedAlloc(sizeof(Slot) * kChunk, alignof(Slot)));
        if (!chunk) throw std::bad_alloc();
        chunks_.emplace_back(chunk);
        for (std::size_t i = kChunk; i-- > 0;)
            free_.push_back(&chunk[i]); // handed out in address order
    }
    void* slot = free_.back();
    free_.pop_back();
    return Ptr(new (slot) btCollisionObject(), Release{this});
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

bool GroupFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterGroup & kGrouped)) return true;
    const int ca = a->m_collisionFilterGroup >> kGroupShift, cb = b->m_collisionFilterGroup >> kGroupShift;
    if (ca && cb) return ca != cb; // both groups carried in the filter bits: no lookups
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (oa->getUserIndex() != kTagBody || ob->getUserIndex() != kTagBody) return true;
    const int group = static_cast<const BodyRec*>(oa->getUserPointer())->collisionGroup;
    return group == 0 || group != static_cast<const BodyRec*>(ob->getUserPointer())->collisionGroup;
}

btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

} // namespace physics

namespace {

constexpr float kDefaultFriction = 0.6f;
constexpr float kMinExtent = 1e-4f; // no shape thinner than this: Bullet needs a volume
constexpr float kMinMass = 1e-7f;

// Both sides count alike, as designers expect of friction and bounciness.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

float frictionOf(const Collider& c) {
    return c.material() ? c.material()->friction : kDefaultFriction;
}
float bouncinessOf(const Collider& c) {
    return c.material() ? c.material()->bounciness : 0.0f;
}

// A proxy made straight in the broadphase's tree of unmoving objects, where Bullet would make
// it in the tree of moving ones and move it over two passes later; its pairs are found by the
// next pass of the moving tree against this one (the broadphase's deferred collide).
btDbvtProxy* makeUnmovingProxy(btDbvtBroadphase& bp, const btVector3& lo, const btVector3& hi,
                               btCollisionObject* client, int group, int mask) {
    auto* p = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo, hi, client, group, mask);
    p->m_uniqueId = ++bp.m_gid;
    p->leaf = bp.m_sets[1].insert(btDbvtVolume::FromMM(lo, hi), p);
    p->stage = btDbvtBroadphase::STAGECOUNT;
    btDbvtProxy*& fixed = bp.m_stageRoots[btDbvtBroadphase::STAGECOUNT];
    p->links[0] = nullptr;
    p->links[1] = fixed;
    if (fixed) fixed->links[0] = p;
    fixed = p;
    return p;
}

// Bullet's contact distance for an object's shape, as the shape's record keeps it.
btScalar contactDistanceOf(const btCollisionObject& o) {
    if (o.getUserIndex() == kTagCollider)
        return static_cast<const ColliderRec*>(o.getUserPointer())->contactDistance;
    if (o.getUserIndex() == kTagBody) {
        const BodyRec& b = *static_cast<const BodyRec*>(o.getUserPointer());
        if (b.parts.size() == 1) return b.parts[0]->contactDistance; // the body holds the part's shape
    }
    return o.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
}

// Whether two objects' own boxes are farther apart than Bullet keeps contact points for them
// (the broadphase's boxes are padded beyond that). Bullet's distance is relative to the shapes'
// size; the boxes of moving objects already hold the default one.
bool apart(const btBroadphaseProxy& pa, const btBroadphaseProxy& pb, const btCollisionObject& a,
           const btCollisionObject& b) {
    // Convex shapes only: a compound's algorithm keeps children of its own as they come and go.
    if (!a.getCollisionShape()->isConvex() || !b.getCollisionShape()->isConvex()) return false;
    if (TestAabbAgainstAabb2(pa.m_aabbMin, pa.m_aabbMax, pb.m_aabbMin, pb.m_aabbMax)) return false;
    const btScalar keep = std::min(contactDistanceOf(a), contactDistanceOf(b));
    const btVector3 slack(keep, keep, keep);
    return !TestAabbAgainstAabb2(pa.m_aabbMin - slack, pa.m_aabbMax + slack, pb.m_aabbMin, pb.m_aabbMax);
}

// The hooks of an object's components that hear of its contacts, as its Bullet objects keep them.
int contactHooks(const ObjectRec& o) {
    return static_cast<int>(o.object->componentHooks() & (HookTrigger | HookCollision));
}

bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kTagBody &&
           static_cast<const BodyRec*>(o->getUserPointer())->parts.size() > 1;
}

} // namespace

// --- records ----------------------------------------------------------------------------------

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
    for (auto& o : objects)
        if (o)
            for (auto& r : o->colliders)
                if (r->object && isStill(r->role)) removeStill(*r->object);
    objects.clear();
}

ObjectRec* PhysicsWorld::Impl::find(const Transform& t) {
    const HandleId id = t.handleId();
    if (id.index >= objects.size()) return nullptr;
    ObjectRec* o = objects[id.index].get();
    return o && o->transformId == id ? o : nullptr;
}

ObjectRec& PhysicsWorld::Impl::objectFor(Transform& t) {
    if (ObjectRec* o = find(t)) return *o;
    const HandleId id = t.handleId();
    if (id.index >= objects.size()) objects.resize(std::max<std::size_t>(id.index + 1, objects.size() * 2));
    assert(!objects[id.index] && "a record outlived its transform");
    auto o = std::make_unique<ObjectRec>();
    o->transform = &t;
    o->object = &t.object();
    o->transformId = id;
    objects[id.index] = std::move(o);
    return *objects[id.index];
}

void PhysicsWorld::Impl::dropIfEmpty(ObjectRec& o) {
    if (!o.colliders.empty() || o.rigidBody) return;
    unmarkPending(o);
    teardown(o);
    objects[o.transformId.index].reset();
}

void PhysicsWorld::Impl::markPending(ObjectRec& o) {
    if (o.isPending()) return;
    o.pendingIndex = pending.size();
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
    if (batching) broadphase.m_deferedcollide = true;
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (ObjectRec* o = pending[i]) build(*o);
    pending.clear();
    if (batching) {
        batching = false;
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
    if (r.role == Role::Character)
        return btTransform(btQuaternion::getIdentity(), pose * r.local.getOrigin());
    return pose * r.local;
}

btTransform PhysicsWorld::Impl::shapePose(const ColliderRec& r) {
    if (r.object) return r.object->getWorldTransform();
    const BodyRec& b = *r.owner->body;
    return b.parts.size() == 1 ? b.body->getWorldTransform() : b.body->getWorldTransform() * r.local;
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

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
    // A trigger's contacts are only told, never felt: with nobody on either side to tell, Bullet
    // need not build them. Pieces lying inside a trigger of the field cost a box-box test each
    // every step otherwise.
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool trigger =
        (a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (trigger && !((hooksOf(a) | hooksOf(b)) & HookTrigger)) return;
    // The broadphase pairs objects by its padded boxes, which on a field of small pieces hold
    // several neighbours each. A pair whose own boxes are apart by more than the distance at
    // which Bullet keeps contact points can have no point: what it kept is dropped, as the
    // narrow phase would drop it, without running it.
    if (apart(*pair.m_pProxy0, *pair.m_pProxy1, *a, *b)) {
        if (pair.m_algorithm) {
            thread_local btManifoldArray manifolds;
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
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

void PhysicsWorld::Impl::rebuild(ObjectRec& o) {
    teardown(o);
    build(o);
}

void PhysicsWorld::Impl::teardown(ObjectRec& o) {
    btVector3 lo, hi;
    if (o.body) {
        BodyRec& b = *o.body;
        if (!b.kinematic) {
            // The body may come back (re-enabled, reshaped): it keeps its motion.
            b.component->velocity_ = toVec(b.body->getLinearVelocity());
            b.component->angularVelocity_ = toVec(b.body->getAngularVelocity());
            BodyRec* last = dynamicBodies.back();
            dynamicBodies[b.dynamicIndex] = last;
            last->dynamicIndex = b.dynamicIndex;
            dynamicBodies.pop_back();
        }
        b.body->getAabb(lo, hi);
        dynamics.removeRigidBody(b.body.get());
        b.component->physicsHandle = nullptr;
        o.body.reset();
        wakeAround(lo, hi); // what rested on it must not hang in the air
    }
    for (auto& r : o.colliders)
        teardownAlone(*r);
}

void PhysicsWorld::Impl::teardownAlone(ColliderRec& r) {
    if (r.object) {
        btVector3 lo, hi;
        const bool solid = r.role == Role::StaticSolid;
        if (solid) dynamics.getBroadphase()->getAabb(r.object->getBroadphaseHandle(), lo, hi);
        if (isStill(r.role))
            removeStill(*r.object);
        else
            dynamics.removeCollisionObject(r.object.get());
        r.object.reset();
        if (solid) wakeAround(lo, hi);
    }
    r.shape.reset();
}

bool PhysicsWorld::Impl::safePose(ObjectRec& o, btTransform& pose) {
    const Transform& t = *o.transform;
    Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!worldBounds::finite(p) || !finite(q)) {
        warnOnce(o.warned, kWarnPose, t, "physics",
                 "refused the position " + spell(p) +
                     " or its rotation: not a finite number; physics keeps the "
                     "object where it was");
        return false;
    }
    if (!worldBounds::within(p, worldBounds::kMaxCoordinate)) {
        warnOnce(o.warned, kWarnPose, t, "physics",
                 "the position " + spell(p) + " is beyond the world bound of " +
                     spell(worldBounds::kMaxCoordinate) + "; physics holds it at the bound");
        p = worldBounds::clamped(p, worldBounds::kMaxCoordinate);
    }
    pose = toBt(p, q);
    return true;
}

btVector3 PhysicsWorld::Impl::safeScale(ObjectRec& o) {
    const Vec3 s = o.transform->lossyScale();
    btVector3 out = o.scale;
    for (int axis = 0; axis < 3; ++axis) {
        const float v = std::abs(s[axis]);
        if (!std::isfinite(v))
            warnOnce(o.warned, kWarnScale, *o.transform, "physics",
                     "refused the scale " + spell(s) + ": not a finite number; the shapes keep their size");
        else if (v > worldBounds::kMaxScale)
            warnOnce(o.warned, kWarnScale, *o.transform, "physics",
                     "the scale " + spell(s) + " is beyond the bound of " + spell(worldBounds::kMaxScale) +
                         "; physics holds it at the bound");
        if (std::isfinite(v)) out[axis] = std::min(v, worldBounds::kMaxScale);
    }
    return out;
}

void PhysicsWorld::Impl::build(ObjectRec& o) {
    unmarkPending(o);
    btTransform pose = o.pose;
    if (safePose(o, pose)) o.pose = pose;
    o.scale = safeScale(o);
    for (auto& r : o.colliders)
        buildShape(*r, o.scale);
    if (o.rigidBody)
        buildBody(o, pose);
    else
        for (auto& r : o.colliders)
            buildStatic(*r, pose);
    o.syncedVersion = o.transform->version();
}

void PhysicsWorld::Impl::buildStatic(ColliderRec& r, const btTransform& pose) {
    const bool character = r.collider->shape().upright;
    r.role = character ? Role::Character : r.collider->isTrigger() ? Role::StaticTrigger : Role::StaticSolid;
    addAlone(r, pose);
}

bool PhysicsWorld::Impl::changesAlone(const ObjectRec& o) const {
    // Without a body every collider is a Bullet object of its own, so one can come, go or
    // change without the others: an object of a thousand colliders is not rebuilt a thousand
    // times while it loads. A moved or rescaled object is rebuilt whole, as a push would.
    return !o.rigidBody && !o.colliders.empty() && o.syncedVersion == o.transform->version();
}

void PhysicsWorld::Impl::buildShape(ColliderRec& r, const btVector3& scale) {
    Collider& c = *r.collider;
    const ColliderShape s = c.shape();
    // What Bullet may hold: a value that is not a number is none, a size after scale is at
    // most the world's extent (half of it from the middle), an offset within the world.
    auto finite = [&](float v, const char* what) {
        if (std::isfinite(v)) return v;
        warnOnce(c.boundsWarnings, kWarnShape, c, "physics",
                 std::string("the collider's ") + what + " is not a finite number; it is taken as 0");
        return 0.0f;
    };
    auto held = [&](float v, float bound, const char* what) {
        if (std::abs(v) <= bound) return v;
        warnOnce(c.boundsWarnings, kWarnShape, c, "physics",
                 std::string("the collider's ") + what + " after scale, " + spell(v) +
                     ", is beyond the bound of " + spell(bound) + "; it is held at the bound");
        return std::copysign(bound, v);
    };
    constexpr float kHalf = worldBounds::kMaxExtent * 0.5f;
    btVector3 center;
    for (int axis = 0; axis < 3; ++axis)
        center[axis] =
            held(finite(c.center()[axis], "center") * scale[axis], worldBounds::kMaxCoordinate, "center");
    r.kind = s.kind;
    r.local = btTransform(btQuaternion::getIdentity(), center);
    switch (s.kind) {
    case ColliderShape::Box: {
        for (int axis = 0; axis < 3; ++axis)
            r.halfExtents[axis] =
                held(std::abs(finite(s.size[axis], "size")) * 0.5f * scale[axis], kHalf, "size");
        r.halfExtents.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
        auto box = std::make_unique<btBoxShape>(r.halfExtents);
        // The margin lies inside the box; thin pieces need a thinner one.
        box->setMargin(std::min(0.04f, r.halfExtents[r.halfExtents.minAxis()] * 0.5f));
        r.shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        r.radius = std::max(
            held(std::abs(finite(s.radius, "radius")) * scale[scale.maxAxis()], kHalf, "radius"), kMinExtent);
        r.shape = std::make_unique<btSphereShape>(r.radius);
        break;
    case ColliderShape::Capsule: {
        r.axis = std::clamp(s.direction, 0, 2);
        const float radial = std::max(scale[(r.axis + 1) % 3], scale[(r.axis + 2) % 3]);
        r.radius = std::max(held(std::abs(finite(s.radius, "radius")) * radial, kHalf, "radius"), kMinExtent);
        const float half = held(std::abs(finite(s.height, "height")) * scale[r.axis] * 0.5f, kHalf, "height");
        r.halfHeight = std::max(0.0f, half - r.radius);
        const float straight = r.halfHeight * 2;
        if (r.axis == 0)
            r.shape = std::make_unique<btCapsuleShapeX>(r.radius, straight);
        else if (r.axis == 1)
            r.shape = std::make_unique<btCapsuleShape>(r.radius, straight);
        else
            r.shape = std::make_unique<btCapsuleShapeZ>(r.radius, straight);
        break;
    }
    }
    r.contactDistance = r.shape->getContactBreakingThreshold(gContactBreakingThreshold);
}

void PhysicsWorld::Impl::addAlone(ColliderRec& r, const btTransform& pose) {
    ObjectPool::Ptr obj = pool.make();
    obj->setCollisionShape(r.shape.get());
    obj->setWorldTransform(aloneTransform(r, pose));
    obj->setUserPointer(&r);
    obj->setUserIndex(kTagCollider);
    obj->setUserIndex2(contactHooks(*r.owner));
    obj->setFriction(frictionOf(*r.collider));
    obj->setRestitution(bouncinessOf(*r.collider));
    int flags = 0, group = 0, state = ACTIVE_TAG;
    switch (r.role) {
    case Role::StaticSolid:
        flags = btCollisionObject::CF_STATIC_OBJECT;
        group = kStaticSolid;
        state = ISLAND_SLEEPING; // never visited by the step until it moves
        break;
    case Role::StaticTrigger:
        flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = kStaticTrigger;
        break;
    case Role::Follower:
    case Role::Character:
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = r.role == Role::Follower ? kBodyTrigger : kCharacter;
        state = DISABLE_DEACTIVATION;
        break;
    case Role::Part:
        assert(false);
        break;
    }
    obj->setCollisionFlags(flags);
    obj->forceActivationState(state);
    if (isStill(r.role))
        addStill(*obj, group);
    else
        dynamics.addCollisionObject(obj.get(), group, maskOf(group));
    r.object = std::move(obj);
}

void PhysicsWorld::Impl::addStill(btCollisionObject& o, int group) {
    // In the broadphase only: Bullet's step walks its list of objects several times (activation,
    // islands, bounding boxes, kinematic state), and an unmoving collider needs none of it. The
    // bodies meet it through the broadphase's pairs, the queries through its trees.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    if (group == kStaticTrigger) {
        // With the margin Bullet gives what it refreshes (a trigger was refreshed every step).
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
    }
    btBroadphaseProxy* proxy = batching
                                   ? makeUnmovingProxy(broadphase, lo, hi, &o, group, maskOf(group))
                                   : broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o,
                                                            group, maskOf(group), &dispatcher);
    o.setBroadphaseHandle(proxy);
    ++stillCount;
}

void PhysicsWorld::Impl::removeStill(btCollisionObject& o) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    o.setBroadphaseHandle(nullptr);
    --stillCount;
}

void PhysicsWorld::Impl::buildBody(ObjectRec& o, const btTransform& pose) {
    auto owned = std::make_unique<BodyRec>();
    BodyRec& b = *owned;
    b.owner = &o;
    b.component = o.rigidBody;
    b.kinematic = o.rigidBody->isKinematic();
    b.collisionGroup = o.rigidBody->collisionGroup();
    for (auto& r : o.colliders) {
        if (r->collider->shape().upright)
            r->role = Role::Character;
        else if (r->collider->isTrigger())
            r->role = Role::Follower;
        else
            r->role = Role::Part;
        if (r->role == Role::Part)
            b.parts.push_back(r.get());
        else
            b.followers.push_back(r.get());
    }
    btCollisionShape* shape = nullptr;
    if (b.parts.size() == 1) {
        shape = b.parts[0]->shape.get();
        b.offset = b.parts[0]->local;
    } else {
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8);
        for (ColliderRec* r : b.parts)
            b.compound->addChildShape(r->local, r->shape.get());
        shape = b.compound.get();
        b.offset.setIdentity();
    }
    b.offsetInverse = b.offset.inverse();
    const btTransform start = pose * b.offset;

    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_startWorldTransform = start;
    info.m_linearDamping = 0; // our own drag runs before the step
    info.m_angularDamping = 0;
    if (!b.parts.empty()) {
        info.m_friction = frictionOf(*b.parts[0]->collider);
        info.m_restitution = bouncinessOf(*b.parts[0]->collider);
    }
    if (b.kinematic) {
        b.motion = std::make_unique<KinematicState>();
        b.motion->pose = start;
        info.m_motionState = b.motion.get();
    }
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kTagBody);
    b.body->setUserIndex2(contactHooks(o));
    o.rigidBody->physicsHandle = &b;
    o.body = std::move(owned);
    applyBodySettings(b);

    addToWorld(b);
    if (!b.kinematic) {
        RigidBody& c = *b.component;
        const unsigned k = c.constraints();
        b.body->setLinearVelocity(toBt(withoutFrozen(c.velocity_, k, false)));
        b.body->setAngularVelocity(toBt(withoutFrozen(c.angularVelocity_, k, true)));
        if (c.pendingForce_ != Vec3(0)) b.body->applyCentralForce(toBt(c.pendingForce_));
        c.pendingForce_ = Vec3(0);
        b.dynamicIndex = dynamicBodies.size();
        dynamicBodies.push_back(&b);
    }
    for (ColliderRec* r : b.followers)
        addAlone(*r, pose);
}

void PhysicsWorld::Impl::addToWorld(BodyRec& b) {
    const int group = b.kinematic ? kKinematic : kDynamic;
    int grouped = b.collisionGroup != 0 ? kGrouped : 0;
    if (b.collisionGroup > 0 && b.collisionGroup <= kMaxCarriedGroup)
        grouped |= b.collisionGroup << kGroupShift;
    dynamics.addRigidBody(b.body.get(), group | grouped, b.parts.empty() ? 0 : maskOf(group));
}

void PhysicsWorld::Impl::regroup(BodyRec& b) {
    // Out and in again under the new filter: its pairs go, the broadphase finds the new ones.
    dynamics.removeRigidBody(b.body.get());
    b.collisionGroup = b.component->collisionGroup();
    addToWorld(b);
}

void PhysicsWorld::Impl::applyBodySettings(BodyRec& b) {
    RigidBody& c = *b.component;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const float mass =
            std::isfinite(c.mass()) ? std::clamp(c.mass(), kMinMass, worldBounds::kMaxMass) : 1.0f;
        btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
        if (!b.parts.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        const int flags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(c.useGravity() ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(c.useGravity() ? dynamics.getGravity() : btVector3(0, 0, 0));
        const unsigned k = c.constraints();
        body.setLinearFactor(
            btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
        body.setAngularFactor(
            btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
        body.setLinearVelocity(toBt(withoutFrozen(toVec(body.getLinearVelocity()), k, false)));
        body.setAngularVelocity(toBt(withoutFrozen(toVec(body.getAngularVelocity()), k, true)));
        if (!b.parts.empty()) {
            // Continuous detection only for what moves more than three quarters of its thickness in a
            // step: less never carries a box past the middle of one as thick as itself.
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 extent = hi - lo;
            const float thinnest = extent[extent.minAxis()];
            body.setCcdMotionThreshold(thinnest * 0.75f);
            body.setCcdSweptSphereRadius(thinnest * 0.4f);
        }
        // Trigger owners stay awake, or they would stop seeing what they touch.
        body.forceActivationState(b.followers.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        body.activate(true);
    }
    body.setDamping(0, 0);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
}

void PhysicsWorld::Impl::hastenSleep(BodyRec& b, float dt) {
    btRigidBody& body = *b.body;
    const float still = b.component->stillSpeed();
    if (still > 0) {
        // Still for long enough: Bullet's count is set past its time, and the body sleeps in this
        // step with its island (not while something awake touches it).
        const bool isStill = body.getLinearVelocity().length2() < still * still &&
                             body.getAngularVelocity().length2() < still * still;
        // Bullet's count at 0 means the body was just woken (by code, a force, a static's going):
        // it may be still for a moment before it moves, so the stillness is counted afresh.
        const bool woken = body.getDeactivationTime() <= 0;
        b.stillSteps = isStill && !woken ? b.stillSteps + 1 : 0;
        if (static_cast<float>(b.stillSteps) * dt >= RigidBody::kStillSeconds - 1e-6f) {
            body.setDeactivationTime(std::max(body.getDeactivationTime(), gDeactivationTime));
            return;
        }
    }
    // Bullet counts rest against one global time; a shorter one counts faster. Bullet resets the
    // count to 0 whenever the body moves, so only rest is hastened.
    const float seconds = b.component->sleepSeconds();
    if (seconds >= RigidBody::kDefaultSleepSeconds || body.getDeactivationTime() <= 0) return;
    const float rate = seconds > 0 ? gDeactivationTime / seconds : 1e6f;
    body.setDeactivationTime(body.getDeactivationTime() + dt * (rate - 1));
}

void PhysicsWorld::Impl::wakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    if (dynamicBodies.empty()) return;
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kTagBody && !o->isStaticOrKinematicObject() && !o->isActive())
                o->activate(true);
            return true;
        }
    } waker;
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(aabbMin - slack, aabbMax + slack, waker);
}

// --- keeping Bullet in step with the scene ----------------------------------------------------

void PhysicsWorld::Impl::push(ObjectRec& o) {
    if (o.isPending()) return; // built where it stands when its turn comes
    if ((safeScale(o) - o.scale).length2() > 1e-12f) {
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
        dynamics.updateSingleAabb(r->object.get());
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
            dynamics.updateSingleAabb(r->object.get());
        }
    }
}

// --- contacts ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::collectContacts() {
    touching.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        // The cheapest test first: most manifolds of a field are cut pieces on pieces that nobody
        // hears of, and each further test follows pointers to both sides.
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        // Only pairs that someone hears of are tracked: a pile of cut pieces on the field makes
        // thousands of touching pairs that no handler listens to.
        const unsigned hooks = hooksOf(m->getBody0()) | hooksOf(m->getBody1());
        if (!(hooks & (HookTrigger | HookCollision))) continue;
        // Bullet keeps a point that moved deeper along its normal, so a box pulled straight out
        // of another would touch it for ever: apart bounding boxes cannot touch.
        const btBroadphaseProxy* pa = m->getBody0()->getBroadphaseHandle();
        const btBroadphaseProxy* pb = m->getBody1()->getBroadphaseHandle();
        if (pa && pb && !TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > 0) continue; // near, not touching
            ColliderRec* a = colliderAt(m->getBody0(), p.m_index0);
            ColliderRec* b = colliderAt(m->getBody1(), p.m_index1);
            if (!a || !b || a->owner == b->owner) continue;
            const bool trigger = a->isTrigger() || b->isTrigger();
            if (hooks & (trigger ? HookTrigger : HookCollision)) {
                Collider* ca = a->collider;
                Collider* cb = b->collider;
                if (ca->physicsSerial > cb->physicsSerial) std::swap(ca, cb);
                touching.push_back({ca->physicsSerial, cb->physicsSerial, trigger, ca, cb});
            }
            // A manifold joins one pair of colliders unless a compound's children share it.
            if (!isCompound(m->getBody0()) && !isCompound(m->getBody1())) break;
        }
    }
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const Pair& x, const Pair& y) { return x.sameAs(y); }),
                   touching.end());

    std::size_t i = 0, j = 0;
    while (i < touching.size() || j < touchingBefore.size()) {
        if (i == touching.size() || (j < touchingBefore.size() && touchingBefore[j] < touching[i])) {
            const Pair& gone = touchingBefore[j++];
            if (gone.trigger) contacts.push_back({ContactKind::Exit, gone.a, gone.b});
        } else if (j == touchingBefore.size() || touching[i] < touchingBefore[j]) {
            const Pair& now = touching[i++];
            contacts.push_back(
                {now.trigger ? ContactKind::Enter : ContactKind::CollisionStart, now.a, now.b});
        } else {
            const Pair& still = touching[i++];
            ++j;
            if (still.trigger) contacts.push_back({ContactKind::Stay, still.a, still.b});
        }
    }
    std::swap(touching, touchingBefore);
}

namespace {

void deliver(PhysicsWorld::Impl::ContactKind kind, Collider& self, Collider& other) {
    using Kind = PhysicsWorld::Impl::ContactKind;
    SceneObject& o = self.object();
    const unsigned hook = kind == Kind::CollisionStart ? HookCollision : HookTrigger;
    const std::size_t n = o.components().size(); // what a handler adds waits for the next contact
    // Only a handler can destroy or disable either side, so both are looked at after each one
    // (not for every component: an object may hold thousands of colliders without handlers).
    if (!self.isActiveAndEnabled() || !other.isActiveAndEnabled()) return;
    for (std::size_t i = 0; i < n; ++i) {
        Component& c = *o.components()[i];
        if (!(c.hooks() & hook) || !c.isActiveAndEnabled()) continue;
        switch (kind) {
        case Kind::Enter:
            c.onTriggerEnter(other);
            break;
        case Kind::Stay:
            c.onTriggerStay(other);
            break;
        case Kind::Exit:
            c.onTriggerExit(other);
            break;
        case Kind::CollisionStart:
            c.onCollisionStart(other);
            break;
        }
        if (!self.isActiveAndEnabled() || !other.isActiveAndEnabled()) return;
    }
}

} // namespace

// --- the world ----------------------------------------------------------------------------------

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
        if (!worldBounds::finite(force) || glm::length(glm::dvec3(force)) > limit) {
            RigidBody& component = *b->component;
            warnOnce(component.boundsWarnings, kWarnForce, component, "RigidBody",
                     "a force of " + spell(force) + " would fling the body beyond the speed bound of " +
                         spell(worldBounds::kMaxSpeed) + " m/s; it is held to what reaches the bound");
            body.clearForces();
            if (worldBounds::finite(force))
                body.applyCentralForce(toBt(worldBounds::shortened(force, static_cast<float>(limit))));
        }
        m.hastenSleep(*b, dt);
    }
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

void PhysicsWorld::deliverContacts() {
    Impl& m = *impl_;
    if (m.contacts.empty()) return;
    m.delivering.swap(m.contacts);
    for (const Impl::Contact& e : m.delivering) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        deliver(e.kind, *a, *b);
        deliver(e.kind, *b, *a);
    }
    m.delivering.clear();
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
    for (const ObjectRec* o : impl_->pending)
        if (o) waiting += o->colliders.size();
    return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects()) + impl_->stillCount + waiting;
}

void PhysicsWorld::addCollider(Collider& c) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::AddCollider, c) || c.physicsHandle) return;
    if (!c.physicsSerial) c.physicsSerial = m.nextSerial++;
    ObjectRec& o = m.objectFor(c.transform());
    // A body-less object new to physics waits, to be built as it is at the next step or query.
    const bool waits = !o.rigidBody && (o.isPending() || o.colliders.empty());
    const bool alone = !waits && m.changesAlone(o);
    if (!waits && !alone) m.teardown(o);
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->owner = &o;
    c.physicsHandle = r.get();
    o.colliders.push_back(std::move(r));
    if (waits)
        m.markPending(o);
    else if (!alone)
        m.build(o);
    else {
        ColliderRec& added = *o.colliders.back();
        m.buildShape(added, o.scale);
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
    if (alone)
        m.teardownAlone(rec);
    else if (!waiting)
        m.teardown(o);
    std::erase_if(o.colliders, [&](const std::unique_ptr<ColliderRec>& r) { return r->collider == &c; });
    c.physicsHandle = nullptr;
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
    if (!m.changesAlone(o)) {
        m.rebuild(o);
        return;
    }
    m.teardownAlone(rec);
    m.buildShape(rec, o.scale);
    m.buildStatic(rec, o.pose);
}

void PhysicsWorld::colliderMaterialChanged(Collider& c) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::ColliderChanged, c) || !c.physicsHandle) return;
    auto& rec = *static_cast<ColliderRec*>(c.physicsHandle);
    btCollisionObject* target = rec.object.get();
    // A body takes its material from its first solid collider, as it was built.
    if (!target && rec.owner->body && rec.owner->body->parts.front() == &rec)
        target = rec.owner->body->body.get();
    if (!target) return;
    target->setFriction(frictionOf(c));
    target->setRestitution(bouncinessOf(c));
}

void PhysicsWorld::addBody(RigidBody& b) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::AddBody, b) || b.physicsHandle) return;
    ObjectRec& o = m.objectFor(b.transform());
    if (o.rigidBody) return; // one body per object: a second one stays out of the simulation
    m.teardown(o);
    o.rigidBody = &b;
    m.build(o);
}

void PhysicsWorld::removeBody(RigidBody& b) {
    Impl& m = *impl_;
    if (m.defer(Impl::Deferred::RemoveBody, b)) return;
    ObjectRec* o = m.find(b.transform());
    if (!o || o->rigidBody != &b) return;
    m.teardown(*o);
    o->rigidBody = nullptr;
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
    if (r.kinematic != b.isKinematic())
        m.rebuild(*r.owner);
    else if (r.collisionGroup != b.collisionGroup())
        m.regroup(r); // a cut piece joins its group
    else
        m.applyBodySettings(r);
}

} // namespace sf
