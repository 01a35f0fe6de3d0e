// The broadphase that keeps each collision group's bodies in a tree of their own, and the
// dynamics world whose sweeps pass a body's own group by (see PhysicsImpl.h).
#include "platform/physics/PhysicsImpl.h"

#include <algorithm>

namespace sf::physics {

namespace {

// Bullet's own pair maker: the lower unique id first, as its broadphase orders pairs.
struct PairMaker : btDbvt::ICollide {
    btDbvtBroadphase& bp;
    const btDbvtNode* leaf = nullptr; // for the tree-against-volume form
    explicit PairMaker(btDbvtBroadphase& b) : bp(b) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na == nb) return;
        auto* pa = static_cast<btDbvtProxy*>(na->data);
        auto* pb = static_cast<btDbvtProxy*>(nb->data);
        if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
        bp.m_paircache->addOverlappingPair(pa, pb);
        ++bp.m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, leaf); }
};

struct RayTester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

struct AabbTester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit AabbTester(btBroadphaseAabbCallback& c) : callback(c) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

bool sameBox(const btDbvtVolume& a, const btDbvtVolume& b) {
    const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
    return amin.x() == bmin.x() && amin.y() == bmin.y() && amin.z() == bmin.z() && amax.x() == bmax.x() &&
           amax.y() == bmax.y() && amax.z() == bmax.z();
}

} // namespace

namespace {
void countPair(btBroadphaseProxy* a, btBroadphaseProxy* b, int change) {
    for (btBroadphaseProxy* p : {a, b}) {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        o->setUserIndex3(o->getUserIndex3() + change);
    }
}
} // namespace

btBroadphasePair* CountingPairCache::Counter::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    countPair(a, b, 1);
    return nullptr;
}

void* CountingPairCache::Counter::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                                        btDispatcher*) {
    countPair(a, b, -1);
    return nullptr;
}

void CountingPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // As Bullet's: every pair of the proxy in the order they stand, its algorithm freed.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i = 0, left = pairsOf(*proxy); left > 0 && i < pairs.size(); ++i)
        if (pairs[i].m_pProxy0 == proxy || pairs[i].m_pProxy1 == proxy) {
            cleanOverlappingPair(pairs[i], dispatcher);
            --left;
        }
}

void CountingPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                              btDispatcher* dispatcher) {
    // As Bullet's: a dropped pair's place takes the last pair, which is looked at next.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i = 0; pairsOf(*proxy) > 0 && i < pairs.size();) {
        btBroadphasePair& pair = pairs[i];
        if (pair.m_pProxy0 == proxy || pair.m_pProxy1 == proxy)
            removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        else
            ++i;
    }
}

GroupedBroadphase::~GroupedBroadphase() {
    // Whatever is left is Bullet's world going down with us: free the proxies the trees hold.
    for (auto& g : groups_) {
        if (!g->tree.m_root) continue;
        struct Freer : btDbvt::ICollide {
            using btDbvt::ICollide::Process;
            void Process(const btDbvtNode* leaf) override { btAlignedFree(leaf->data); }
        } freer;
        btDbvt::enumLeaves(g->tree.m_root, freer);
    }
}

GroupedBroadphase::GroupTree* GroupedBroadphase::treeOf(int group, bool make) {
    for (auto& g : groups_)
        if (g->group == group) return g.get();
    if (!make) return nullptr;
    groups_.push_back(std::make_unique<GroupTree>());
    groups_.back()->group = group;
    return groups_.back().get();
}

int GroupedBroadphase::groupedLeaves() const {
    int n = 0;
    for (const auto& g : groups_)
        n += g->tree.m_leaves;
    return n;
}

void GroupedBroadphase::collideLeaf(btDbvtNode* leaf, int ownGroup) {
    PairMaker maker(*this);
    // In Bullet's order for its own trees: the unmoving one, then the moving one.
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, leaf, maker);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, leaf, maker);
    collideWithGroups(leaf, ownGroup);
}

void GroupedBroadphase::collideWithGroups(btDbvtNode* leaf, int ownGroup) {
    PairMaker maker(*this);
    for (auto& g : groups_)
        if (g->group != ownGroup) g->tree.collideTTpersistentStack(g->tree.m_root, leaf, maker);
}

btBroadphaseProxy* GroupedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                  int shapeType, void* user, int filterGroup, int filterMask,
                                                  btDispatcher* dispatcher) {
    CountingPairCache::startCounting(user);
    const int group = carriedGroup(filterGroup);
    if (!group)
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, user, filterGroup, filterMask,
                                             dispatcher);
    GroupTree& g = *treeOf(group, true);
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, user, filterGroup, filterMask);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->stage = kGroupStage;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = g.tree.insert(box, proxy);
    if (!m_deferedcollide) {
        PairMaker maker(*this);
        maker.leaf = proxy->leaf;
        m_sets[0].collideTV(m_sets[0].m_root, box, maker);
        m_sets[1].collideTV(m_sets[1].m_root, box, maker);
        for (auto& other : groups_)
            if (other.get() != &g) other->tree.collideTV(other->tree.m_root, box, maker);
    }
    return proxy;
}

void GroupedBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kGroupStage) return btDbvtBroadphase::destroyProxy(absProxy, dispatcher);
    treeOf(carriedGroup(proxy->m_collisionFilterGroup), false)->tree.remove(proxy->leaf);
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    m_needcleanup = true;
}

void GroupedBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kGroupStage) {
        // Bullet's own, then the groups' trees whenever Bullet looked for new pairs: when the leaf
        // left the unmoving tree or outgrew its padded box.
        const bool wasFixed = proxy->stage == STAGECOUNT;
        const btDbvtVolume before = proxy->leaf->volume;
        btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
        if (groups_.empty() || m_deferedcollide) return;
        if (!wasFixed && sameBox(before, proxy->leaf->volume)) return;
        collideWithGroups(proxy->leaf, 0); // every group's: this one is in none
        return;
    }
    const int group = carriedGroup(proxy->m_collisionFilterGroup);
    btDbvt& tree = treeOf(group, false)->tree;
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool moved = true;
    if (Intersect(proxy->leaf->volume, box)) {
        // Padded as Bullet pads its moving leaves, with its velocity prediction.
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * m_prediction);
        for (int i = 0; i < 3; ++i)
            if (delta[i] < 0) velocity[i] = -velocity[i];
        moved = tree.update(proxy->leaf, box, velocity, gDbvtMargin);
    } else {
        tree.update(proxy->leaf, box);
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (!moved) return;
    m_needcleanup = true;
    if (!m_deferedcollide) collideLeaf(proxy->leaf, group);
}

void GroupedBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
    RayTester tester(callback);
    for (auto& g : groups_)
        if (g->group != sweepingGroup)
            g->tree.rayTestInternal(g->tree.m_root, from, to, callback.m_rayDirectionInverse,
                                    callback.m_signs, callback.m_lambda_max, aabbMin, aabbMax,
                                    m_rayTestStacks[0], tester);
}

void GroupedBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    AabbTester tester(callback);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (auto& g : groups_)
        g->tree.collideTV(g->tree.m_root, box, tester);
}

void GroupedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Pairs found in one pass (a large batch built at once) before Bullet's clean-up sees them.
    if (m_deferedcollide) {
        PairMaker maker(*this);
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            btDbvt& tree = groups_[i]->tree;
            tree.collideTTpersistentStack(tree.m_root, m_sets[1].m_root, maker);
            tree.collideTTpersistentStack(tree.m_root, m_sets[0].m_root, maker);
            for (std::size_t j = i + 1; j < groups_.size(); ++j)
                tree.collideTTpersistentStack(tree.m_root, groups_[j]->tree.m_root, maker);
        }
    }
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (auto& g : groups_)
        g->tree.optimizeIncremental(1 + g->tree.m_leaves * m_dupdates / 100);
}

void GroupedBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    const bool sharedEmpty = m_sets[0].empty() && m_sets[1].empty();
    bool first = sharedEmpty;
    for (const auto& g : groups_) {
        if (g->tree.empty()) continue;
        const btDbvtVolume& v = g->tree.m_root->volume;
        if (first) {
            aabbMin = v.Mins();
            aabbMax = v.Maxs();
            first = false;
        } else {
            aabbMin.setMin(v.Mins());
            aabbMax.setMax(v.Maxs());
        }
    }
}

void GroupedBroadphase::resetPool(btDispatcher* dispatcher) {
    // Bullet restarts its ids only when it holds nothing: neither may the groups.
    if (groupedLeaves() == 0) btDbvtBroadphase::resetPool(dispatcher);
}

template <class Run> void GroupedDynamics::inGroupRuns(Run run) {
    auto groupOf = [&](int i) {
        const btBroadphaseProxy* p = m_nonStaticRigidBodies[i]->getBroadphaseHandle();
        return p ? GroupedBroadphase::carriedGroup(p->m_collisionFilterGroup) : 0;
    };
    const int n = m_nonStaticRigidBodies.size();
    for (int i = 0; i < n;) {
        const int group = groupOf(i);
        int j = i + 1;
        while (j < n && groupOf(j) == group)
            ++j;
        grouped_.sweepingGroup = group;
        run(&m_nonStaticRigidBodies[i], j - i);
        i = j;
    }
    grouped_.sweepingGroup = 0;
}

void GroupedDynamics::predictUnconstraintMotion(btScalar timeStep) {
    // As Bullet's, but past the sleeping: their velocities are zero (Bullet zeroes them as they
    // fall asleep) and their predicted poses are read by nothing before they wake, when they are
    // worked out afresh. A large level's thousands of cut pieces at rest cost a pass each.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void GroupedDynamics::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    inGroupRuns([&](btRigidBody** bodies, int n) { createPredictiveContactsInternal(bodies, n, timeStep); });
}

void GroupedDynamics::integrateTransforms(btScalar timeStep) {
    // Bullet's speculative restitution reads every body at once: left to Bullet whole.
    if (m_applySpeculativeContactRestitution) return btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    inGroupRuns([&](btRigidBody** bodies, int n) { integrateTransformsInternal(bodies, n, timeStep); });
}

} // namespace sf::physics
