// A field of 10,000 static boxes with one ball bouncing on it and one sphere query per step:
// our world (a whole frame, and the physics step alone) against raw Bullet stepping the same
// scene with the same settings, its query done with Bullet's own contact test or with a
// broadphase box test and a sphere test written out by hand. The raw field's objects are
// allocated one by one (argument 0) or in one block (argument 1, the best case for the
// step's walks over every object).
#include "bench/RawBullet.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 100;        // 100 x 100 boxes
constexpr float kSpacing = 0.25f; // of 0.2 each
constexpr float kBox = 0.2f;
constexpr float kBall = 0.25f; // radius
constexpr float kQuery = 0.5f; // radius of the query around the ball
constexpr float kStep = 0.02f;
constexpr int kRelaunchSteps = 250; // the ball starts again from the top this often
const btVector3 kBallStart(0.1f, 3, 0.1f);

float fieldCoordinate(int i) {
    return (i - kSide / 2) * kSpacing;
}

// --- ours ------------------------------------------------------------------------------------

class BallQuery : public sf::Component {
public:
    sf::Ref<sf::SceneObject> ball;
    std::vector<sf::Collider*> found;
    std::size_t total = 0;
    void onPhysicsStep() override {
        world().physics().overlapSphere(ball->transform().position(), kQuery, found);
        total += found.size();
    }
};

struct OurField {
    sf::World world;
    sf::PhysicMaterial bouncy{.name = "Bouncy", .friction = 0.5f, .bounciness = 1};
    sf::SceneObject* ball = nullptr;
    sf::RigidBody* body = nullptr;
    BallQuery* query = nullptr;
    int steps = 0;

    OurField() {
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z) {
                sf::SceneObject& piece = world.createObject("piece");
                piece.transform().setPosition({fieldCoordinate(x), 0, fieldCoordinate(z)});
                auto* c = piece.addComponent<sf::BoxCollider>();
                c->setSize(sf::Vec3(kBox));
                c->setMaterial(&bouncy);
            }
        ball = &world.createObject("ball");
        ball->addComponent<sf::SphereCollider>()->setRadius(kBall);
        ball->getComponent<sf::SphereCollider>()->setMaterial(&bouncy);
        body = ball->addComponent<sf::RigidBody>();
        query = world.createObject("query").addComponent<BallQuery>();
        query->ball = ball;
        relaunch();
        world.physics().warmUp();
    }
    void relaunch() {
        ball->transform().setPosition({kBallStart.x(), kBallStart.y(), kBallStart.z()});
        body->setVelocity(sf::Vec3(0));
    }
    void countStep() {
        if (++steps % kRelaunchSteps == 0) relaunch();
    }
};

void BM_OurWorldFrame(benchmark::State& state) {
    OurField f;
    for (auto _ : state) {
        f.world.frame(kStep); // exactly one physics step each
        f.countStep();
    }
    benchmark::DoNotOptimize(f.query->total);
    state.counters["found/step"] =
        benchmark::Counter(static_cast<double>(f.query->total) / static_cast<double>(state.iterations()));
}

void BM_OurPhysicsStep(benchmark::State& state) {
    OurField f;
    f.query->setEnabled(false);
    std::vector<sf::Collider*> found;
    std::size_t total = 0;
    for (auto _ : state) {
        f.world.physics().step(kStep);
        f.world.physics().deliverContacts();
        f.world.physics().overlapSphere(f.ball->transform().position(), kQuery, found);
        total += found.size();
        f.countStep();
    }
    benchmark::DoNotOptimize(total);
    state.counters["found/step"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
}

// --- raw Bullet --------------------------------------------------------------------------------

btScalar average(const btCollisionObject* a, const btCollisionObject* b, bool friction) {
    return friction ? (a->getFriction() + b->getFriction()) * 0.5f
                    : (a->getRestitution() + b->getRestitution()) * 0.5f;
}

struct RawField : sf::RawBulletWorld {
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btCollisionObject>> scattered;
    std::unique_ptr<btCollisionObject[]> block;
    std::vector<btCollisionObject*> boxes;
    btSphereShape ballShape{kBall};
    std::unique_ptr<btRigidBody> ball;
    btSphereShape queryShape{kQuery};
    btCollisionObject queryObject;
    int steps = 0;

    explicit RawField(bool contiguous) {
        if (contiguous) block.reset(new btCollisionObject[kSide * kSide]);
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return average(a, b, true);
        };
        gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return average(a, b, false);
        };
        // The same filter groups as our world: statics (2) pair with bodies (1) and body triggers (8) only.
        const int staticGroup = 2, staticMask = 1 | 8, bodyGroup = 1, bodyMask = 2 | 32 | 1 | 4 | 8;
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z) {
                auto shape = std::make_unique<btBoxShape>(btVector3(kBox, kBox, kBox) * 0.5f);
                shape->setMargin(0.04f);
                btCollisionObject* box = nullptr;
                if (contiguous)
                    box = &block[static_cast<std::size_t>(x * kSide + z)];
                else
                    box = scattered.emplace_back(std::make_unique<btCollisionObject>()).get();
                box->setFriction(0.5f);
                box->setRestitution(1);
                addStatic(*box, *shape,
                          btTransform(btQuaternion::getIdentity(),
                                      btVector3(fieldCoordinate(x), 0, fieldCoordinate(z))),
                          staticGroup, staticMask);
                boxShapes.push_back(std::move(shape));
                boxes.push_back(box);
            }
        btVector3 inertia;
        ballShape.calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ballShape, inertia);
        info.m_friction = 0.5f;
        info.m_restitution = 1;
        ball = std::make_unique<btRigidBody>(info);
        ball->setCcdMotionThreshold(kBall);
        ball->setCcdSweptSphereRadius(kBall * 0.8f);
        world.addRigidBody(ball.get(), bodyGroup, bodyMask);
        relaunch();
        queryObject.setCollisionShape(&queryShape);
        for (int i = 0; i < 3; ++i)
            world.performDiscreteCollisionDetection();
        broadphase.optimize();
    }
    ~RawField() { removeAll(); }
    void relaunch() {
        const btTransform t(btQuaternion::getIdentity(), kBallStart);
        ball->setWorldTransform(t);
        ball->setInterpolationWorldTransform(t);
        ball->setLinearVelocity(btVector3(0, 0, 0));
        ball->activate(true);
    }
    void countStep() {
        if (++steps % kRelaunchSteps == 0) relaunch();
    }
};

void BM_RawBulletContactTest(benchmark::State& state) {
    RawField f(state.range(0) != 0);
    struct Collect : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> found;
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (p.getDistance() <= 0) found.push_back(b->getCollisionObject());
            return 0;
        }
    } collect;
    std::size_t total = 0;
    for (auto _ : state) {
        f.world.stepSimulation(kStep, 0);
        f.queryObject.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), f.ball->getWorldTransform().getOrigin()));
        collect.found.clear();
        f.world.contactTest(&f.queryObject, collect);
        std::sort(collect.found.begin(), collect.found.end());
        total += static_cast<std::size_t>(std::unique(collect.found.begin(), collect.found.end()) -
                                          collect.found.begin());
        f.countStep();
    }
    benchmark::DoNotOptimize(total);
    state.counters["found/step"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
}

void BM_RawBulletAabbTest(benchmark::State& state) {
    RawField f(state.range(0) != 0);
    struct Collect : btBroadphaseAabbCallback {
        btVector3 center;
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* box = dynamic_cast<const btBoxShape*>(o->getCollisionShape());
            if (!box) return true; // the ball itself
            const btVector3 p = o->getWorldTransform().invXform(center);
            const btVector3 h = box->getHalfExtentsWithMargin();
            const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                              std::clamp(p.z(), -h.z(), h.z()));
            if ((p - q).length2() <= kQuery * kQuery) found.push_back(o);
            return true;
        }
    } collect;
    std::size_t total = 0;
    const btVector3 extent(kQuery, kQuery, kQuery);
    for (auto _ : state) {
        f.world.stepSimulation(kStep, 0);
        collect.center = f.ball->getWorldTransform().getOrigin();
        collect.found.clear();
        f.broadphase.aabbTest(collect.center - extent, collect.center + extent, collect);
        total += collect.found.size();
        f.countStep();
    }
    benchmark::DoNotOptimize(total);
    state.counters["found/step"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_OurWorldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurPhysicsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletContactTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletAabbTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
