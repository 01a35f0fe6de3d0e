// Inside the physics world: the Bullet objects and our records of the scene's colliders and
// bodies. Only the physics sources include this.
//
// One ObjectRec per scene object that has an enabled collider or rigid body, found by its
// transform's handle. Without a rigid body every collider is a Bullet object of its own (a
// still one, in the broadphase only and outside the step's walks over every object, so that
// thousands cost nothing per step). With one, the solid
// colliders make one btRigidBody (their single shape, or a compound), and the triggers ride
// along as objects of their own, moved with the body. A character controller is always an
// object of its own. A change of the set rebuilds the object's Bullet side (rebuild()),
// except on an object without a body, where only the collider concerned is (changesAlone()).
#pragma once

#include "platform/core/Handle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/WarnOnce.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sf {

class SceneObject;
class Transform;

namespace physics {

// Bullet filter groups: which kinds of object may make pairs. Statics never pair with
// statics, and nothing pairs with what could report nothing.
enum Group : int {
    kDynamic = 1,
    kStaticSolid = 2,
    kKinematic = 4,
    kBodyTrigger = 8,
    kCharacter = 16,
    kStaticTrigger = 32,
    kGrouped = 64, // beside kDynamic: a body of a collision group, which the GroupFilter asks about
};
// A body's collision group from 1 to kMaxCarriedGroup rides in the filter group's high bits, so
// that the filter (asked for every leaf a swept body passes) needs no lookup.
constexpr int kGroupShift = 8;
constexpr int kMaxCarriedGroup = (1 << 22) - 1;
int maskOf(int group);

// What a collider's Bullet object is to the simulation.
enum class Role : std::uint8_t {
    StaticSolid,   // alone, asleep
    StaticTrigger, // alone, awake so that it sees sleeping bodies
    Part,          // in its object's rigid body
    Follower,      // a trigger moved with its object's rigid body
    Character,     // a character controller's capsule
};
// Still colliders are in the broadphase only, never in the dynamics world's list of objects.
inline bool isStill(Role r) {
    return r == Role::StaticSolid || r == Role::StaticTrigger;
}

struct ObjectRec;
struct BodyRec;

// Bullet objects of the colliders, side by side in chunks: every step walks all objects a
// few times (activation, islands, bounding boxes), and scattered ones would cost a cache
// miss each, which on a field of thousands is most of the step.
class ObjectPool {
public:
    btCollisionObject* make();
    // Back to the pool; its owner has taken it out of Bullet.
    void release(btCollisionObject* o);

private:
    struct alignas(btCollisionObject) Slot {
        unsigned char bytes[sizeof(btCollisionObject)];
    };
    static constexpr std::size_t kChunk = 512;
    // Through Bullet's allocator, as Bullet's own objects are: what Bullet holds stays countable.
    struct FreeChunk {
        void operator()(Slot* chunk) const;
    };
    std::vector<std::unique_ptr<Slot[], FreeChunk>> chunks_;
    std::vector<void*> free_;
};

// Records of one kind side by side in chunks, without a heap block (and its header) each: a
// field holds one object record and one collider record per piece. The chunks go back once no
// record is left but the first chunk's, so a large scene's records do not outlive it.
template <class T> class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    T* make() {
        if (!free_) grow();
        Slot* slot = free_;
        free_ = slot->next;
        ++live_;
        return new (slot->bytes) T();
    }
    void destroy(T* record) {
        record->~T();
        auto* slot = reinterpret_cast<Slot*>(record);
        slot->next = free_;
        free_ = slot;
        if (--live_ == 0 && chunks_.size() > 1) {
            chunks_.resize(1);
            free_ = nullptr;
            thread(chunks_.front().get());
        }
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr std::size_t kChunk = 256;
    void grow() {
        chunks_.push_back(std::unique_ptr<Slot[]>(new Slot[kChunk])); // left unset: slots are threaded next
        thread(chunks_.back().get());
    }
    void thread(Slot* chunk) { // handed out in address order
        for (std::size_t i = kChunk; i-- > 0;) {
            chunk[i].next = free_;
            free_ = &chunk[i];
        }
    }
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    Slot* free_ = nullptr;
    std::size_t live_ = 0;
};

// Tags on Bullet objects (user index) telling what the user pointer is.
enum ObjectTag : int { kTagCollider = 1, kTagBody = 2 };

// Frees a collider's shape, or hands a shared one back to its cache.
struct ShapeRelease {
    void operator()(btCollisionShape* s) const;
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeRelease>;

// One box shape per size and margin, shared by every collider of that size: Bullet only reads
// a shape, and a field of thousands of like pieces would otherwise hold a shape each. A shape
// goes with its last user, so sizes that come and go (a growing object) leave nothing behind.
class ShapeCache {
public:
    ShapeCache() = default;
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;
    ~ShapeCache();
    ShapePtr box(const btVector3& halfExtents, btScalar margin);
    std::size_t size() const { return boxes_.size(); }

private:
    friend struct ShapeRelease;
    struct Key {
        std::uint32_t bits[4]; // the half extents and the margin, bit for bit
        bool operator==(const Key& o) const {
            return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2] &&
                   bits[3] == o.bits[3];
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shared;
    void release(Shared* s);
    std::unordered_map<Key, Shared*, KeyHash> boxes_;
    Shared* last_ = nullptr; // a field asks for one size thousands of times in a row
};

// One per collider of a field of thousands: the members are ordered (and the small ones narrow)
// so that the record leaves no padding.
struct ColliderRec {
    Collider* collider = nullptr;
    ObjectRec* owner = nullptr;
    // The shape at the object's lossy scale, for the exact tests of the queries.
    float radius = 0;     // sphere, capsule
    float halfHeight = 0; // capsule: half its straight part
    // Bullet's contact distance for the shape, relative to its size: a pair filter asks it of
    // thousands of pairs a step, and Bullet works it out from the shape's bounds each time.
    btScalar contactDistance = 0;
    ColliderShape::Kind kind : 8 = ColliderShape::Box;
    Role role = Role::StaticSolid;
    std::int8_t axis = 1;           // capsule
    btVector3 halfExtents{0, 0, 0}; // box
    btVector3 center{0, 0, 0};      // scaled center offset in the object's frame, never turned
    ShapePtr shape;
    btCollisionObject* object = nullptr; // from the world's pool, when alone (every role but Part)

    btTransform local() const { return btTransform(btQuaternion::getIdentity(), center); }

    bool isTrigger() const { return role == Role::StaticTrigger || role == Role::Follower; }
};

// A kinematic body's pose, read by Bullet at the start of each step.
struct KinematicState : btMotionState {
    btTransform pose;
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyRec {
    ObjectRec* owner = nullptr;
    RigidBody* component = nullptr;
    std::unique_ptr<btCompoundShape> compound; // unless there is exactly one solid collider
    std::unique_ptr<KinematicState> motion;    // kinematic only
    std::unique_ptr<btRigidBody> body;
    btTransform offset;                  // the single collider's center (the body sits on it)
    btTransform offsetInverse;           // from the body back to the object
    std::vector<ColliderRec*> parts;     // solid colliders, in compound order
    std::vector<ColliderRec*> followers; // triggers moved with the body
    bool kinematic = false;
    int collisionGroup = 0;    // as the body was built: the broadphase filter reads it
    bool activeBefore = false; // awake when the step began: written back even if it fell asleep in it
    int stillSteps = 0;        // awake steps in a row below the body's stillSpeed
    std::size_t dynamicIndex = 0;
};

// An object's colliders (their records belong to the world's pool): nearly always one, held in
// place then, so that a field of thousands takes no heap block per piece for a list of one.
// With more they are all in `more_`.
class ColliderList {
public:
    using Item = ColliderRec*;
    Item* begin() { return more_ ? more_->data() : &one_; }
    Item* end() { return more_ ? more_->data() + more_->size() : &one_ + (one_ ? 1 : 0); }
    std::size_t size() const { return more_ ? more_->size() : one_ ? 1 : 0; }
    bool empty() const { return size() == 0; }
    Item& back() { return more_ ? more_->back() : one_; }
    void push_back(Item item) {
        if (!more_ && !one_) {
            one_ = item;
            return;
        }
        if (!more_) {
            more_ = std::make_unique<std::vector<Item>>();
            more_->push_back(one_);
            one_ = nullptr;
        }
        more_->push_back(item);
    }
    template <class Pred> void eraseIf(Pred drop) {
        if (!more_) {
            if (one_ && drop(one_)) one_ = nullptr;
            return;
        }
        std::erase_if(*more_, drop);
        if (more_->size() > 1) return;
        if (!more_->empty()) one_ = more_->front();
        more_.reset();
    }

private:
    Item one_ = nullptr;
    std::unique_ptr<std::vector<Item>> more_;
};

struct ObjectRec {
    Transform* transform = nullptr;
    SceneObject* object = nullptr; // the transform's, one pointer nearer for the contact filter
    HandleId transformId;
    ColliderList colliders;         // its enabled colliders
    RigidBody* rigidBody = nullptr; // its enabled rigid body
    std::unique_ptr<BodyRec> body;
    btTransform pose = btTransform::getIdentity(); // the last pose handed to Bullet
    // The rest is narrow and leaves no padding: a field holds one record per piece.
    Vec3 scale{1, 1, 1};        // lossy scale the shapes were built at
    unsigned syncedVersion = 0; // transform version Bullet last agreed with
    unsigned warned = 0;        // BoundsWarning kinds already reported for the transform
    // Where it waits in Impl::pending, built at the next step or query (kNotPending once built).
    std::uint32_t pendingIndex = kNotPending;
    static constexpr std::uint32_t kNotPending = static_cast<std::uint32_t>(-1);
    bool isPending() const { return pendingIndex != kNotPending; }
};

// Values physics cannot hold are clamped to the world bounds or refused (WorldBounds.h), with
// one warning of each kind per collider, body or object: a value set every frame says so once
// (warnOnce, with these kinds as the bits of what each has said).
enum BoundsWarning : unsigned {
    kWarnPose = 1u << 0,
    kWarnScale = 1u << 1,
    kWarnShape = 1u << 2,
    kWarnVelocity = 1u << 3,
    kWarnForce = 1u << 4,
    kWarnMass = 1u << 5,
    kWarnDrag = 1u << 6,
    kWarnMotion = 1u << 7,
    kWarnEscaped = 1u << 8,
};
std::string spell(const Vec3& v);
std::string spell(float v);
bool finite(const Quat& q);

// A collider's friction and bounciness, from its material or the defaults.
float frictionOf(const Collider& c);
float bouncinessOf(const Collider& c);
// The hooks of an object's components that hear of its contacts, as its Bullet objects keep them.
int contactHooks(const ObjectRec& o);

btTransform toBt(const Vec3& p, const Quat& q);
inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

} // namespace physics

namespace physics {
// Bullet's group and mask test, and then: bodies of one collision group make no pair.
struct GroupFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's pair cache that knows how many pairs each object is in (kept in the object's third
// user index), so that an object leaving drops its pairs without a pass over every pair when
// it has none, and stops once it has met them all: a large field late in play holds tens of
// thousands of pairs, and a cut, a swept piece or an unloaded level each left twice through all
// of them. Pairs are visited and dropped in Bullet's own order.
class CountingPairCache : public btHashedOverlappingPairCache {
public:
    // (Public in the interface, though Bullet's cache hides its own.)
    CountingPairCache() {
        static_cast<btOverlappingPairCache*>(this)->setInternalGhostPairCallback(&counter_);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Every object starts with none, before its first pair can be made.
    static void startCounting(void* client) { static_cast<btCollisionObject*>(client)->setUserIndex3(0); }
    static int pairsOf(const btBroadphaseProxy& proxy) {
        return static_cast<const btCollisionObject*>(proxy.m_clientObject)->getUserIndex3();
    }

private:
    // Told of each pair made or dropped, as Bullet tells its ghost objects.
    struct Counter : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    } counter_;
};

// Bullet's broadphase with the bodies of each collision group in a tree of their own. A group
// never pairs with itself, yet in Bullet's shared trees every moved body met all its neighbours
// of the group, each refused by the filter, and each swept one walked past them: a pile of
// hundreds of cut pieces falling together cost several milliseconds a step, nearly all of it
// that. Here a group's body looks only at the shared trees and the other groups' trees, and
// the rest look at every group's tree as well. Bullet's clean-up of the pairs stays.
class GroupedBroadphase : public btDbvtBroadphase {
public:
    explicit GroupedBroadphase(CountingPairCache* pairs) : btDbvtBroadphase(pairs) {}
    ~GroupedBroadphase();
    GroupedBroadphase(const GroupedBroadphase&) = delete;
    GroupedBroadphase& operator=(const GroupedBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* user, int filterGroup, int filterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;

    // The group whose tree sweeps leave out (0: none): set while a group's bodies sweep, whom
    // their own group could never stop.
    int sweepingGroup = 0;

    // The carried group of a filter group, 0 when it has none (see kGroupShift).
    static int carriedGroup(int filterGroup) {
        return filterGroup & kGrouped ? filterGroup >> kGroupShift : 0;
    }

private:
    struct GroupTree {
        int group = 0;
        btDbvt tree;
    };
    static constexpr int kGroupStage = STAGECOUNT + 1; // a proxy's stage while it is in a group's tree
    std::vector<std::unique_ptr<GroupTree>> groups_;
    GroupTree* treeOf(int group, bool make);
    int groupedLeaves() const; // bodies in the groups' trees
    // Pairs of the leaf with every tree it may meet: the shared two, then the other groups'.
    void collideLeaf(btDbvtNode* leaf, int ownGroup);
    void collideWithGroups(btDbvtNode* leaf, int ownGroup); // the groups' trees but its own
};

// Bullet's dynamics world whose continuous detection passes a body's own group by: its bodies
// sweep in runs of one group, in Bullet's own order, with the broadphase told whose they are.
class GroupedDynamics : public btDiscreteDynamicsWorld {
public:
    GroupedDynamics(btDispatcher* d, GroupedBroadphase* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), grouped_(*b) {}

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    GroupedBroadphase& grouped_;
    template <class Run> void inGroupRuns(Run run);
};

// Bullet's pools of contact manifolds and pair algorithms are written through whole when the
// world is made: its 4096 of each are 4.4 MB, a thousand page faults before the first frame.
// Past its pool Bullet takes from the heap, with the very same results.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
} // namespace physics

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    btDefaultCollisionConfiguration configuration{physics::collisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    physics::CountingPairCache pairs;
    physics::GroupedBroadphase broadphase{&pairs};
    btSequentialImpulseConstraintSolver solver;
    physics::GroupedDynamics dynamics{&dispatcher, &broadphase, &solver, &configuration};
    physics::GroupFilter groupFilter;

    physics::ShapeCache shapes; // before the records, which return their shapes to it
    physics::ObjectPool pool;   // before the records, which return their objects to it
    physics::RecordPool<physics::ObjectRec> objectRecords;
    physics::RecordPool<physics::ColliderRec> colliderRecords;
    // Records by the index of their transform's handle.
    std::vector<physics::ObjectRec*> objects;
    std::vector<physics::BodyRec*> dynamicBodies; // awake or not, kinematic ones excluded
    unsigned nextSerial = 1;
    bool stepping = false; // inside Bullet's step: changes wait in `deferred`
    long steps = 0;        // steps run so far (drawing checks a body's pose against it)
    struct Deferred {
        enum Op { AddCollider, RemoveCollider, ColliderChanged, AddBody, RemoveBody, BodyChanged } op;
        Component* component;
    };
    std::vector<Deferred> deferred;
    // Body-less objects whose colliders joined since the last step or query: Bullet sees them
    // only then, so that a scene's thousands of colliders are built once, after what its
    // start changes of them (a piece made solid, resized, moved) rather than before and again.
    std::vector<physics::ObjectRec*> pending;
    bool warmUpDue = false;
    bool batching = false;      // building a large batch of them
    std::size_t stillCount = 0; // still colliders, in the broadphase only

    // Touching pairs, by the serials of their colliders (lower first).
    struct Pair {
        unsigned serialA, serialB;
        bool trigger;
        Ref<Collider> a, b;
        bool operator<(const Pair& o) const {
            if (serialA != o.serialA) return serialA < o.serialA;
            if (serialB != o.serialB) return serialB < o.serialB;
            return trigger < o.trigger;
        }
        bool sameAs(const Pair& o) const {
            return serialA == o.serialA && serialB == o.serialB && trigger == o.trigger;
        }
    };
    std::vector<Pair> touching, touchingBefore;
    enum class ContactKind { Enter, Stay, Exit, CollisionStart };
    struct Contact {
        ContactKind kind;
        Ref<Collider> a, b;
    };
    std::vector<Contact> contacts, delivering;
    // Query scratch, kept to avoid allocating per query.
    std::vector<std::pair<unsigned, Collider*>> found;

    physics::ObjectRec* find(const Transform& t);
    physics::ObjectRec& objectFor(Transform& t);
    void dropIfEmpty(physics::ObjectRec& o);
    void markPending(physics::ObjectRec& o);
    void unmarkPending(physics::ObjectRec& o);
    void buildPending();
    bool defer(Deferred::Op op, Component& c);
    void runDeferred();

    void rebuild(physics::ObjectRec& o);
    void teardown(physics::ObjectRec& o);
    void teardownAlone(physics::ColliderRec& r);
    void build(physics::ObjectRec& o);
    void buildStatic(physics::ColliderRec& r, const btTransform& pose);
    // Whether a collider of `o` can be added, removed or changed without rebuilding the rest.
    bool changesAlone(const physics::ObjectRec& o) const;
    void buildShape(physics::ColliderRec& r, const btVector3& scale);
    // The transform's pose and scale as Bullet may hold them (see BoundsWarning): false when
    // the pose is refused, and then the last one stands.
    bool safePose(physics::ObjectRec& o, btTransform& pose);
    btVector3 safeScale(physics::ObjectRec& o);
    // While a batch is built nothing moves: the world rotation and scale of the parent last met
    // are kept, so that a field's thousands of children do not each work them out up the chain.
    struct ParentFrame {
        const Transform* parent = nullptr;
        Quat rotation;
        Vec3 scale;
    } parentFrame;
    const ParentFrame* parentFrameOf(const Transform& t);
    void buildBody(physics::ObjectRec& o, const btTransform& pose);
    void addAlone(physics::ColliderRec& r, const btTransform& pose);
    // A still collider's object into the broadphase and out (a large batch straight into the
    // tree of unmoving objects).
    void addStill(btCollisionObject& o, int group);
    void removeStill(btCollisionObject& o);
    void addToWorld(physics::BodyRec& b);
    void regroup(physics::BodyRec& b);
    void applyBodySettings(physics::BodyRec& b);
    void hastenSleep(physics::BodyRec& b, float dt);
    void push(physics::ObjectRec& o);
    void pushChanged();
    // A velocity of the body held to `bound` (the first time with a warning).
    Vec3 heldSpeed(physics::BodyRec& b, const Vec3& v, float bound);
    void readBack();
    void collectContacts();
    void wakeAround(const btVector3& aabbMin, const btVector3& aabbMax);

    // The collider a Bullet object (with a compound child index, -1 when none) stands for.
    static physics::ColliderRec* colliderAt(const btCollisionObject* o, int childIndex);
    // The component hooks of the scene object a Bullet object belongs to (0 when none).
    // Whether anyone on the object hears of its triggers or collisions: kept on each of its
    // Bullet objects (user index 2) by markHeard, since the contact filters ask it of thousands
    // of pairs a step and the object's own hooks are four pointers away.
    static unsigned hooksOf(const btCollisionObject* o);
    static void markHeard(physics::ObjectRec& o);
    // Bullet's pair test, skipped for a trigger pair that nobody listens to.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // The world pose of a collider's shape.
    static btTransform shapePose(const physics::ColliderRec& r);
    static btTransform poseOf(const Transform& t);
    static btTransform aloneTransform(const physics::ColliderRec& r, const btTransform& pose);
};

} // namespace sf
