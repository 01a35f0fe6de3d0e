// Values that physics cannot hold, set by code during play: positions and scales far beyond
// the world, velocities, forces and sizes that are huge or not a number, clones placed at
// such a pose. None may reach Bullet (whose broadphase corrupts the heap on them, found at
// teardown); each is held at the world bounds or refused, with one warning of each kind.
// Run under the sanitizer build too: a corrupted broadphase shows as a double free at the end.
#include "support/SceneFixture.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/Build.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sf::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
using worldBounds::kMaxCoordinate;

class CrateTemplate : public Template {
public:
    CrateTemplate() { name_ = "Crate"; }
    SceneObject& build(World& world) const override {
        SceneObject& o = world.createBuildObject("Crate");
        o.transform().setPosition({1, 2, 3});
        o.addComponent<BoxCollider>();
        o.addComponent<RigidBody>()->setUseGravity(false);
        return o;
    }
};

class PhysicsBoundsTest : public SceneFixture {
protected:
    void steps(int n) { step(n, world.fixedDeltaTime()); }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (auto& e : events("log"))
            if (e.fields["level"] == "warning") out.push_back(e.fields["message"].get<std::string>());
        return out;
    }
    int warningsAbout(const std::string& text) const {
        int n = 0;
        for (const std::string& w : warnings())
            n += w.find(text) != std::string::npos;
        return n;
    }
    SceneObject& staticBox(const std::string& name, Vec3 position) {
        SceneObject& o = object(name);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>();
        return o;
    }
    RigidBody& body(const std::string& name, Vec3 position) {
        SceneObject& o = object(name);
        o.transform().setPosition(position);
        o.addComponent<SphereCollider>()->setRadius(0.25f);
        auto* b = o.addComponent<RigidBody>();
        b->setUseGravity(false);
        return *b;
    }
    bool foundAt(Vec3 p, float radius = 0.1f) { return !world.physics().overlapSphere(p, radius).empty(); }
};

TEST_F(PhysicsBoundsTest, StaticCollidersMovedOrScaledBeyondTheWorldAreHeldAtItsBoundsOrKeptWhereTheyWere) {
    body("ball", {0, 3, 0}).setVelocity({0, -1, 0}); // something awake for the broadphase to pair
    SceneObject& far = staticBox("far", {5, 0, 0});
    SceneObject& huge = staticBox("huge", {-5, 0, 0});
    SceneObject& lost = staticBox("lost", {0, 0, 5});
    // Made there by code: on its own enough to corrupt the broadphase, found at teardown.
    staticBox("bornFar", {0, 1e38f, 0});
    SceneObject& bornHuge = object("bornHuge");
    bornHuge.transform().setPosition({0, -5, 0});
    bornHuge.transform().setLocalScale(Vec3(1e20f));
    bornHuge.addComponent<BoxCollider>();
    world.physics().warmUp();
    steps(3);
    for (int frame = 0; frame < 5; ++frame) { // set every frame: one warning each, not five
        far.transform().setPosition({5, 1e38f, 0});
        huge.transform().setLocalScale(Vec3(1e20f));
        lost.transform().setPosition({kNaN, 0, 5});
        steps(2);
    }
    EXPECT_TRUE(foundAt({5, kMaxCoordinate, 0})); // held at the bound
    EXPECT_TRUE(foundAt({0, kMaxCoordinate, 0}));
    EXPECT_TRUE(foundAt({-5, 0, 0}, 0.1f)); // a box the world's size around its place
    EXPECT_TRUE(foundAt({-5 + 4000, 0, 0}));
    EXPECT_FALSE(foundAt({-5 + 6000, 0, 0})); // its size held at the extent bound
    EXPECT_TRUE(foundAt({0, 0, 5}));          // not a number: kept where it was
    EXPECT_EQ(warningsAbout("far: physics: the position (5, 1e+38, 0) is beyond the world bound"), 1);
    EXPECT_EQ(warningsAbout("huge: physics: the scale (1e+20, 1e+20, 1e+20) is beyond the bound"), 1);
    EXPECT_EQ(warningsAbout("lost: physics: refused the position (nan, 0, 5)"), 1);
    // Sensible values are taken again.
    far.transform().setPosition({5, 0, 0});
    lost.transform().setPosition({0, 0, 7});
    EXPECT_TRUE(foundAt({5, 0, 0}));
    EXPECT_TRUE(foundAt({0, 0, 7}));
    // The world's teardown (after the test) is where a corrupted broadphase would show.
}

TEST_F(PhysicsBoundsTest, VelocitiesForcesMassesAndSizesSetByCodeAreHeldOrRefused) {
    RigidBody& fast = body("fast", {0, 0, 0});
    RigidBody& nan = body("nan", {10, 0, 0});
    RigidBody& pushed = body("pushed", {20, 0, 0});
    RigidBody& heavy = body("heavy", {30, 0, 0});
    SceneObject& sized = staticBox("sized", {0, -20, 0});
    steps(1);
    fast.setVelocity({1e38f, 0, 0});
    EXPECT_FLOAT_EQ(fast.velocity().x, worldBounds::kMaxSpeed);
    nan.setVelocity({0, 2, 0});
    nan.setVelocity({kNaN, 0, 0});
    nan.setAngularVelocity({0, kInf, 0});
    nan.addForce({kNaN, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(nan.velocity(), Vec3(0, 2, 0)); // kept its own
    pushed.addForce({1e38f, 0, 0});
    heavy.setMass(1e38f);
    heavy.setMass(kNaN);
    EXPECT_FLOAT_EQ(heavy.mass(), worldBounds::kMaxMass);
    auto* box = sized.getComponent<BoxCollider>();
    box->setSize({1e20f, 1, 1});
    box->setSize({kNaN, 1, 1});
    EXPECT_EQ(box->size(), Vec3(1e20f, 1, 1));
    steps(20);
    for (RigidBody* b : {&fast, &nan, &pushed, &heavy}) {
        SCOPED_TRACE(b->object().name());
        const Vec3 p = b->transform().position();
        EXPECT_TRUE(worldBounds::within(p, kMaxCoordinate)) << p.x;
        EXPECT_LE(glm::length(b->velocity()), 2 * worldBounds::kMaxSpeed);
    }
    EXPECT_GT(fast.transform().position().x, 100.0f); // it did fly, at the bound's speed
    EXPECT_EQ(warningsAbout("fast: RigidBody: the velocity (1e+38, 0, 0) is beyond the bound"), 1);
    EXPECT_EQ(warningsAbout("nan: RigidBody: refused"), 2); // once for the velocities, once for the force
    EXPECT_EQ(warningsAbout("pushed: RigidBody: a force of (1e+38, 0, 0) would fling the body"), 1);
    EXPECT_EQ(warningsAbout("heavy: RigidBody: the mass 1e+38 is beyond the bound"), 1);
    EXPECT_EQ(warningsAbout("sized: physics: the collider's size after scale, 5e+19, is beyond the bound"),
              1);
    EXPECT_TRUE(foundAt({4000, -20, 0}));
}

TEST_F(PhysicsBoundsTest, GravityCharactersQueriesAndClonesGiveBulletNothingItCannotHold) {
    RigidBody& falling = body("falling", {0, 0, 0});
    falling.setUseGravity(true);
    world.physics().setGravity({0, kNaN, 0});
    EXPECT_EQ(world.physics().gravity(), Vec3(0, -9.81f, 0));
    world.physics().setGravity({0, -1e38f, 0});
    EXPECT_FLOAT_EQ(world.physics().gravity().y, -worldBounds::kMaxSpeed);
    SceneObject& walker = object("walker");
    auto* character = walker.addComponent<CharacterController>();
    steps(1);
    character->move({kNaN, 0, 0});
    character->move({0, 0, 1e38f});
    EXPECT_TRUE(worldBounds::finite(walker.transform().position()));
    EXPECT_TRUE(world.physics().overlapSphere({kNaN, 0, 0}, 1).empty());
    EXPECT_TRUE(world.physics().overlapSphere({0, 0, 0}, kInf).empty());
    RaycastHit hit;
    EXPECT_FALSE(world.physics().raycast({0, kNaN, 0}, {0, -1, 0}, 10, hit));
    const CrateTemplate crate;
    SceneObject& clone = world.instantiate(crate, {kNaN, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(clone.transform().position(), Vec3(1, 2, 3));    // the template's own place
    world.instantiate(crate, {0, 1e38f, 0}, Quat(1, 0, 0, 0)); // physics holds it at the bound
    steps(20);
    EXPECT_TRUE(worldBounds::within(falling.transform().position(), kMaxCoordinate));
    EXPECT_EQ(warningsAbout("physics: refused the gravity (0, nan, 0)"), 1);
    EXPECT_EQ(warningsAbout("physics: the gravity (0, -1e+38, 0) is beyond the bound"), 1);
    EXPECT_EQ(warningsAbout("walker: CharacterController: refused the move (nan, 0, 0)"), 1);
    EXPECT_EQ(warningsAbout("World: refused to place a clone of \"Crate\""), 1);
    EXPECT_EQ(warningsAbout("Crate(Clone): physics: the position (0, 1e+38, 0) is beyond the world bound"),
              1);
}

} // namespace
} // namespace sf::test
