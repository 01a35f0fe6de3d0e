// The physics world's queries: sphere overlap, raycast, and the character controller's
// capsule sweeps.
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cmath>

namespace sf {

using namespace physics;

namespace {

// Exact: the broadphase only knows bounding boxes, and a box's corner is not a sphere.
bool overlapsSphere(const ColliderRec& r, const btTransform& pose, const btVector3& center, float radius) {
    const btVector3 p = pose.invXform(center);
    switch (r.kind) {
    case ColliderShape::Box: {
        const btVector3& h = r.halfExtents;
        const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                          std::clamp(p.z(), -h.z(), h.z()));
        return (p - q).length2() <= radius * radius;
    }
    case ColliderShape::Sphere:
        return p.length2() <= (radius + r.radius) * (radius + r.radius);
    case ColliderShape::Capsule: {
        btVector3 s(0, 0, 0);
        s[r.axis] = std::clamp(p[r.axis], -r.halfHeight, r.halfHeight);
        return (p - s).length2() <= (radius + r.radius) * (radius + r.radius);
    }
    }
    return false;
}

// Whether the sphere may reach a still collider: its proxy's box is where its shape now stands
// and holds it (a moving body's is from before the step, and its tree volume padded for that).
// `reach` is the radius with a slack, so that rounding never drops a touch that the exact test,
// made in the shape's frame, would find.
bool mayReach(const btBroadphaseProxy& proxy, const btVector3& center, float reach) {
    const int group = proxy.m_collisionFilterGroup;
    if (group != kStaticSolid && group != kStaticTrigger) return true;
    btVector3 nearest = center;
    nearest.setMax(proxy.m_aabbMin);
    nearest.setMin(proxy.m_aabbMax);
    return (center - nearest).length2() <= reach * reach;
}

// Some eight hundred float steps at the query's size and place: far beyond what the box's bounds
// and the exact test round by, far below any piece.
float withSlack(const btVector3& center, float radius) {
    const float size = radius + center.absolute()[center.absolute().maxAxis()];
    return radius + size * 1e-4f + 1e-5f;
}

bool wanted(const ColliderRec& r, unsigned layerMask) {
    return Layers::inMask(r.collider->object().layer(), layerMask) && r.collider->isActiveAndEnabled();
}

// The object (record) a Bullet object belongs to.
const ObjectRec* ownerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagCollider) return static_cast<const ColliderRec*>(o->getUserPointer())->owner;
    if (o->getUserIndex() == kTagBody) return static_cast<const BodyRec*>(o->getUserPointer())->owner;
    return nullptr;
}

} // namespace

void PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                 unsigned layerMask) {
    out.clear();
    // Nothing that is not a number reaches Bullet, not even in a query.
    if (!(radius >= 0) || !std::isfinite(radius) || !worldBounds::finite(center)) return;
    Impl& m = *impl_;
    m.pushChanged();
    struct Gather : btBroadphaseAabbCallback {
        Impl* m;
        btVector3 center;
        float radius;
        float reach;
        unsigned mask;
        void test(ColliderRec& r, const btTransform& pose) {
            // The shape first: it is at hand, the layer and the enabled state are an object away.
            if (overlapsSphere(r, pose, center, radius) && wanted(r, mask))
                m->found.emplace_back(r.collider->physicsSerial, r.collider);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            // The box first: it is in the proxy at hand, and the field's pieces in the corners of
            // the query's box would cost a visit each to their objects.
            if (!mayReach(*proxy, center, reach)) return true;
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kTagCollider)
                test(*static_cast<ColliderRec*>(o->getUserPointer()), o->getWorldTransform());
            else if (o->getUserIndex() == kTagBody)
                for (ColliderRec* r : static_cast<const BodyRec*>(o->getUserPointer())->parts)
                    test(*r, Impl::shapePose(*r));
            return true;
        }
    } gather;
    gather.m = &m;
    gather.center = toBt(center);
    gather.radius = radius;
    gather.reach = withSlack(gather.center, radius);
    gather.mask = layerMask;
    m.found.clear();
    const btVector3 extent(radius, radius, radius);
    m.broadphase.aabbTest(gather.center - extent, gather.center + extent, gather);
    std::sort(m.found.begin(), m.found.end());
    for (auto& [serial, collider] : m.found)
        out.push_back(collider);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, unsigned layerMask) {
    std::vector<Collider*> out;
    overlapSphere(center, radius, out, layerMask);
    return out;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           unsigned layerMask) {
    hit = {};
    const float length = glm::length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(maxDistance > 0) || !std::isfinite(maxDistance) ||
        !worldBounds::finite(origin))
        return false;
    Impl& m = *impl_;
    m.pushChanged();
    struct Closest : btCollisionWorld::RayResultCallback {
        unsigned mask = 0;
        ColliderRec* best = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectRec* o = ownerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return o && Layers::inMask(o->transform->object().layer(), mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = Impl::colliderAt(r.m_collisionObject, child);
            if (!rec || !rec->collider->isActiveAndEnabled()) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = rec;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } closest;
    closest.mask = layerMask;
    const btVector3 from = toBt(origin);
    const btVector3 to = from + toBt(direction / length) * maxDistance;
    m.dynamics.rayTest(from, to, closest);
    if (!closest.best) return false;
    hit.collider = closest.best->collider;
    hit.distance = closest.m_closestHitFraction * maxDistance;
    hit.point = toVec(from.lerp(to, closest.m_closestHitFraction));
    hit.normal = toVec(closest.normal.fuzzyZero() ? closest.normal : closest.normal.normalized());
    return true;
}

// --- the character controller ------------------------------------------------------------------

namespace {

struct SweepHit {
    float fraction = 1;
    btVector3 normal{0, 0, 0};
};

// The first solid thing the capsule meets on its way, ignoring its own object, triggers,
// and surfaces it is moving away from or along (it may start touching them).
bool sweep(btCollisionWorld& world, const ColliderRec& self, const btVector3& from, const btVector3& motion,
           SweepHit& hit) {
    struct Closest : btCollisionWorld::ConvexResultCallback {
        const ObjectRec* self = nullptr;
        btVector3 direction;
        SweepHit best;
        bool found = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const ObjectRec* owner = ownerOf(o);
            if (!owner || owner == self) return false;
            if (o->getUserIndex() == kTagCollider) {
                const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
                return r->role == Role::Character || !r->isTrigger();
            }
            return o->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                         r.m_hitNormalLocal;
            if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
            if (r.m_hitFraction < best.fraction) {
                best.fraction = r.m_hitFraction;
                best.normal = n.normalized();
                found = true;
                m_closestHitFraction = r.m_hitFraction;
            }
            return r.m_hitFraction;
        }
    } closest;
    closest.self = self.owner;
    closest.direction = motion.normalized();
    const btTransform a(btQuaternion::getIdentity(), from);
    const btTransform b(btQuaternion::getIdentity(), from + motion);
    world.convexSweepTest(static_cast<const btConvexShape*>(self.shape.get()), a, b, closest, 0);
    if (!closest.found) return false;
    hit = closest.best;
    return true;
}

} // namespace

int PhysicsWorld::moveCharacter(CharacterController& c, const Vec3& motion, bool& grounded) {
    grounded = false;
    Impl& m = *impl_;
    m.pushChanged();
    auto* rec = static_cast<ColliderRec*>(c.physicsHandle);
    if (!rec) return CollidedNone; // a disabled controller does not move
    if (!worldBounds::finite(motion)) {
        warnOnce(c.boundsWarnings, kWarnMotion, c, "CharacterController",
                 "refused the move " + spell(motion) + ": not a finite number; the character stays");
        return CollidedNone;
    }
    // Its size is plain fields: pick up a change before sweeping.
    const ColliderShape s = c.shape();
    const btVector3 scale = toBt(rec->owner->scale);
    const float radius = std::max(std::abs(s.radius) * std::max(scale.x(), scale.z()), 1e-4f);
    const float halfHeight = std::max(0.0f, std::abs(s.height) * scale.y() * 0.5f - radius);
    if (std::abs(radius - rec->radius) > 1e-6f || std::abs(halfHeight - rec->halfHeight) > 1e-6f) {
        m.rebuild(*rec->owner);
        rec = static_cast<ColliderRec*>(c.physicsHandle);
    }

    const btVector3 start = rec->object->getWorldTransform().getOrigin();
    const float skin = std::max(c.skinWidth, 1e-3f);
    const float groundY = std::cos(glm::radians(std::clamp(c.slopeLimit, 0.0f, 89.0f)));
    btVector3 pos = start;
    btVector3 remaining = toBt(worldBounds::shortened(motion, worldBounds::kMaxCoordinate));
    int flags = CollidedNone;
    for (int i = 0; i < 4; ++i) {
        const float length = remaining.length();
        if (length < 1e-6f) break;
        const btVector3 direction = remaining / length;
        SweepHit hit;
        if (!sweep(m.dynamics, *rec, pos, direction * (length + skin), hit)) {
            pos += remaining;
            break;
        }
        // Stop a skin short of the surface (measured along its normal), then slide along it
        // with what is left.
        const btVector3& n = hit.normal;
        const float approach = std::max(-direction.dot(n), 0.1f);
        const float travel = std::max(0.0f, hit.fraction * (length + skin) - skin / approach);
        pos += direction * travel;
        if (n.y() >= groundY)
            flags |= CollidedBelow;
        else if (n.y() <= -groundY)
            flags |= CollidedAbove;
        else
            flags |= CollidedSides;
        const btVector3 rest = direction * (length - travel);
        remaining = rest - n * rest.dot(n);
    }
    grounded = flags & CollidedBelow;
    if (!grounded) {
        SweepHit below;
        grounded =
            sweep(m.dynamics, *rec, pos, btVector3(0, -2 * skin, 0), below) && below.normal.y() >= groundY;
    }
    Transform& t = c.transform();
    t.setPosition(t.position() + toVec(pos - start));
    m.push(*rec->owner);
    return flags;
}

} // namespace sf
