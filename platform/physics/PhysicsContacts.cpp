// Which objects make pairs, which pairs the narrow phase runs for, and the contacts: collected
// after each step against the last one's, then delivered to the components that hear of them.
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/scene/SceneObject.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>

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

} // namespace physics

namespace {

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

bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kTagBody &&
           static_cast<const BodyRec*>(o->getUserPointer())->parts.size() > 1;
}

} // namespace

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
    // A trigger's contacts are only told, never felt: with nobody on either side to tell, Bullet
    // need not build them. Pieces lying inside a trigger of the field cost a box-box test each
    // every step otherwise.
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Neither side awake (cut pieces asleep on the field, tens of thousands of pairs late in a
    // large level): Bullet would not look at the pair, and nothing of it has moved since it did.
    if (!a->isActive() && !b->isActive()) return;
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

} // namespace sf
