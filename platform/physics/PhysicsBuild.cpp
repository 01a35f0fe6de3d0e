// Building the Bullet side of a record and tearing it down: shapes at the object's scale, still
// colliders in the broadphase only, rigid bodies with their parts and followers, their settings.
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace sf {

using namespace physics;

namespace {

constexpr float kDefaultFriction = 0.6f;
constexpr float kMinExtent = 1e-4f; // no shape thinner than this: Bullet needs a volume
constexpr float kMinMass = 1e-7f;

// A proxy made straight in the broadphase's tree of unmoving objects, where Bullet would make
// it in the tree of moving ones and move it over two passes later; its pairs are found by the
// next pass of the moving tree against this one (the broadphase's deferred collide).
btDbvtProxy* makeUnmovingProxy(btDbvtBroadphase& bp, const btVector3& lo, const btVector3& hi,
                               btCollisionObject* client, int group, int mask) {
    auto* p = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo, hi, client, group, mask);
    CountingPairCache::startCounting(client);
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

} // namespace

namespace physics {

// A shared box: its cache, and how many colliders hold it.
struct ShapeCache::Shared : btBoxShape {
    Shared(const btVector3& halfExtents, const Key& k, ShapeCache& c) : btBoxShape(halfExtents), key(k) {
        setUserPointer(&c); // what tells the release it is shared
    }
    Key key;
    long users = 0;
};

std::size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t b : k.bits)
        h = (h ^ b) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

ShapePtr ShapeCache::box(const btVector3& halfExtents, btScalar margin) {
    Key k;
    const btScalar values[4] = {halfExtents.x(), halfExtents.y(), halfExtents.z(), margin};
    static_assert(sizeof values == sizeof k.bits);
    std::memcpy(k.bits, values, sizeof k.bits);
    if (!last_ || !(last_->key == k)) {
        Shared*& slot = boxes_[k];
        if (!slot) {
            // Made as an unshared box would be, so that its dimensions are the very same.
            slot = new Shared(halfExtents, k, *this);
            slot->setMargin(margin);
        }
        last_ = slot;
    }
    ++last_->users;
    return ShapePtr(last_);
}

void ShapeCache::release(Shared* s) {
    if (--s->users > 0) return;
    boxes_.erase(s->key);
    if (last_ == s) last_ = nullptr;
    delete s;
}

ShapeCache::~ShapeCache() {
    for (auto& [key, s] : boxes_)
        delete s; // none should be left: the records go first
}

void ShapeRelease::operator()(btCollisionShape* s) const {
    if (auto* cache = static_cast<ShapeCache*>(s->getUserPointer()))
        cache->release(static_cast<ShapeCache::Shared*>(s));
    else
        delete s;
}

float frictionOf(const Collider& c) {
    return c.material() ? c.material()->friction : kDefaultFriction;
}
float bouncinessOf(const Collider& c) {
    return c.material() ? c.material()->bounciness : 0.0f;
}

int contactHooks(const ObjectRec& o) {
    return static_cast<int>(o.object->componentHooks() & (HookTrigger | HookCollision));
}

} // namespace physics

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
            dynamics.removeCollisionObject(r.object);
        pool.release(r.object);
        r.object = nullptr;
        if (solid) wakeAround(lo, hi);
    }
    r.shape.reset();
}

const PhysicsWorld::Impl::ParentFrame* PhysicsWorld::Impl::parentFrameOf(const Transform& t) {
    const Transform* parent = t.parent();
    if (!batching || !parent) return nullptr;
    if (parentFrame.parent != parent) parentFrame = {parent, parent->rotation(), parent->lossyScale()};
    return &parentFrame;
}

bool PhysicsWorld::Impl::safePose(ObjectRec& o, btTransform& pose) {
    const Transform& t = *o.transform;
    Vec3 p = t.position();
    // As Transform::rotation() works it out, with the parent's part kept.
    const ParentFrame* frame = parentFrameOf(t);
    const Quat q = frame ? glm::normalize(frame->rotation * t.localRotation()) : t.rotation();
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
    const ParentFrame* frame = parentFrameOf(*o.transform);
    const Vec3 s = frame ? frame->scale * o.transform->localScale() : o.transform->lossyScale();
    btVector3 out = toBt(o.scale);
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
    const btVector3 scale = safeScale(o);
    o.scale = toVec(scale);
    for (auto& r : o.colliders)
        buildShape(*r, scale);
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
    r.center = center;
    switch (s.kind) {
    case ColliderShape::Box: {
        for (int axis = 0; axis < 3; ++axis)
            r.halfExtents[axis] =
                held(std::abs(finite(s.size[axis], "size")) * 0.5f * scale[axis], kHalf, "size");
        r.halfExtents.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
        // The margin lies inside the box; thin pieces need a thinner one.
        r.shape = shapes.box(r.halfExtents, std::min(0.04f, r.halfExtents[r.halfExtents.minAxis()] * 0.5f));
        break;
    }
    case ColliderShape::Sphere:
        r.radius = std::max(
            held(std::abs(finite(s.radius, "radius")) * scale[scale.maxAxis()], kHalf, "radius"), kMinExtent);
        r.shape.reset(new btSphereShape(r.radius));
        break;
    case ColliderShape::Capsule: {
        r.axis = std::clamp(s.direction, 0, 2);
        const float radial = std::max(scale[(r.axis + 1) % 3], scale[(r.axis + 2) % 3]);
        r.radius = std::max(held(std::abs(finite(s.radius, "radius")) * radial, kHalf, "radius"), kMinExtent);
        const float half = held(std::abs(finite(s.height, "height")) * scale[r.axis] * 0.5f, kHalf, "height");
        r.halfHeight = std::max(0.0f, half - r.radius);
        const float straight = r.halfHeight * 2;
        if (r.axis == 0)
            r.shape.reset(new btCapsuleShapeX(r.radius, straight));
        else if (r.axis == 1)
            r.shape.reset(new btCapsuleShape(r.radius, straight));
        else
            r.shape.reset(new btCapsuleShapeZ(r.radius, straight));
        break;
    }
    }
    r.contactDistance = r.shape->getContactBreakingThreshold(gContactBreakingThreshold);
}

void PhysicsWorld::Impl::addAlone(ColliderRec& r, const btTransform& pose) {
    btCollisionObject* obj = pool.make();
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
        dynamics.addCollisionObject(obj, group, maskOf(group));
    r.object = obj;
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
            b.parts.push_back(r);
        else
            b.followers.push_back(r);
    }
    btCollisionShape* shape = nullptr;
    if (b.parts.size() == 1) {
        shape = b.parts[0]->shape.get();
        b.offset = b.parts[0]->local();
    } else {
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8);
        for (ColliderRec* r : b.parts)
            b.compound->addChildShape(r->local(), r->shape.get());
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

} // namespace sf
