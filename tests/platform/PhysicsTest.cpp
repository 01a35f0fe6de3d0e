// Rigid bodies, static colliders and the queries of the physics world.
#include "support/SceneFixture.h"

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sf::test {
namespace {

class PhysicsTest : public SceneFixture {
protected:
    // One frame of exactly one physics step.
    void physicsSteps(int n) { step(n, world.fixedDeltaTime()); }

    SceneObject& box(std::string name, Vec3 position, Vec3 size = Vec3(1), bool trigger = false) {
        SceneObject& o = object(std::move(name));
        o.transform().setPosition(position);
        auto* c = o.addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }
    RigidBody& floatingBody(Vec3 position, float mass = 1) {
        SceneObject& o = object("body");
        o.transform().setPosition(position);
        o.addComponent<SphereCollider>()->setRadius(0.25f);
        auto* b = o.addComponent<RigidBody>();
        b->setMass(mass);
        b->setUseGravity(false);
        return *b;
    }
    std::vector<std::string> overlapNames(Vec3 center, float radius, unsigned mask = Layers::kAll) {
        std::vector<std::string> names;
        for (Collider* c : world.physics().overlapSphere(center, radius, mask))
            names.push_back(c->object().name());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST(LayersTest, BuiltInNamesDefineAndMask) {
    EXPECT_EQ(Layers::index("Default"), 0);
    EXPECT_EQ(Layers::index("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::index("UI"), 5);
    EXPECT_EQ(Layers::index("NoSuchLayer"), -1);
    EXPECT_EQ(Layers::index(""), -1); // unnamed slots are not a layer called ""
    Layers::define(9, "Pieces");
    EXPECT_EQ(Layers::index("Pieces"), 9);
    EXPECT_EQ(Layers::name(9), "Pieces");
    EXPECT_EQ(Layers::name(40), "");
    EXPECT_EQ(Layers::mask({"Default", "Pieces", "NoSuchLayer"}), (1u << 0) | (1u << 9));
    EXPECT_TRUE(Layers::inMask(9, 1u << 9));
    EXPECT_FALSE(Layers::inMask(-1, Layers::kAll));
    EXPECT_FALSE(Layers::inMask(32, Layers::kAll));
}

TEST_F(PhysicsTest, OverlapSphereIsExactForEveryShape) {
    box("box", {0, 0, 0});
    SceneObject& turned = box("turned", {10, 0, 0});
    turned.transform().setEulerAngles({0, 0, 45});
    SceneObject& wide = box("wide", {20, 0, 0});
    wide.transform().setLocalScale({2, 1, 1});
    SceneObject& ball = object("ball");
    ball.transform().setPosition({30, 0, 0});
    ball.addComponent<SphereCollider>()->setRadius(0.5f);
    SceneObject& pill = object("pill");
    pill.transform().setPosition({40, 0, 0});
    pill.addComponent<CapsuleCollider>()->setSize(0.5f, 3); // along Y, straight part from -1 to 1
    SceneObject& offset = box("offset", {50, 0, 0});
    offset.getComponent<BoxCollider>()->setCenter({0, 2, 0});
    box("far", {4000, 0, 0}); // where a float step is 0.0005

    struct Case {
        Vec3 center;
        float radius;
        const char* expected; // "" for nothing
    };
    const Case cases[] = {
        {{0.9f, 0, 0}, 0.5f, "box"},
        {{1.01f, 0, 0}, 0.5f, ""},
        {{0.75f, 0.75f, 0}, 0.4f, "box"}, // corner at 0.354
        {{0.8f, 0.8f, 0}, 0.4f, ""},      // corner at 0.424: the boxes overlap, the shapes do not
        {{10.7f, 0, 0}, 0.05f, "turned"}, // inside the turned box's corner
        {{10.76f, 0, 0}, 0.05f, ""},      // 0.052 from it
        {{21.4f, 0, 0}, 0.5f, "wide"},    // scaled to 2 wide
        {{21.6f, 0, 0}, 0.5f, ""},
        {{30.99f, 0, 0}, 0.5f, "ball"},
        {{30.7f, 0.7f, 0}, 0.48f, ""},      // 0.99 from the ball's center
        {{40, 1.9f, 0}, 0.5f, "pill"},      // over the cap
        {{40.6f, 1.2f, 0}, 0.1f, ""},       // beside the cap's rim
        {{40.55f, -0.5f, 0}, 0.1f, "pill"}, // at the side
        {{50, 2.4f, 0}, 0.1f, "offset"},    // the center moved the box up
        {{50, 0, 0}, 0.3f, ""},
        {{4000.75f, 0, 0}, 0.25f, "far"}, // touching its face
        {{4000.75f, 0, 0}, 0.249f, ""},
    };
    for (const Case& c : cases) {
        const Names expected = std::string(c.expected).empty() ? Names{} : Names{c.expected};
        EXPECT_EQ(overlapNames(c.center, c.radius), expected)
            << c.center.x << "," << c.center.y << " r " << c.radius;
    }
}

TEST_F(PhysicsTest, OverlapSphereIncludesTriggersFiltersLayersAndKeepsJoiningOrder) {
    box("b", {0.5f, 0, 0});
    box("a", {-0.5f, 0, 0}, Vec3(1), true);
    SceneObject& other = box("c", {0, 0.5f, 0});
    other.setLayer(9);
    SceneObject& off = box("off", {0, -0.5f, 0});
    off.getComponent<BoxCollider>()->setEnabled(false);
    SceneObject& body = object("d");
    body.addComponent<SphereCollider>();
    body.addComponent<RigidBody>()->setUseGravity(false);

    EXPECT_EQ(overlapNames({0, 0, 0}, 0.2f), (Names{"b", "a", "c", "d"}));
    EXPECT_EQ(overlapNames({0, 0, 0}, 0.2f, 1u << 0), (Names{"b", "a", "d"}));
    EXPECT_EQ(overlapNames({0, 0, 0}, 0.2f, 1u << 9), (Names{"c"}));
    EXPECT_TRUE(overlapNames({0, 0, 0}, -1).empty());
    std::vector<Collider*> out{nullptr};
    world.physics().overlapSphere({5, 5, 5}, 0.1f, out);
    EXPECT_TRUE(out.empty()); // cleared, not appended to
}

TEST_F(PhysicsTest, StaticColliderMovedByCodeIsFoundAtItsNewPlace) {
    SceneObject& o = box("mover", {0, 0, 0});
    physicsSteps(1);
    o.transform().setPosition({10, 0, 0});
    EXPECT_EQ(overlapNames({10, 0, 0}, 0.1f), Names{"mover"}); // before any step
    EXPECT_TRUE(overlapNames({0, 0, 0}, 0.1f).empty());
    physicsSteps(2);
    SceneObject& parent = object("parent");
    o.transform().setParent(&parent.transform());
    parent.transform().setPosition({0, 20, 0}); // moving the parent moves the child
    EXPECT_EQ(overlapNames({10, 20, 0}, 0.1f), Names{"mover"});
    parent.transform().setLocalScale(Vec3(4)); // the shape grows with the lossy scale
    EXPECT_EQ(overlapNames({40 + 1.9f, 20, 0}, 0.05f), Names{"mover"});
    EXPECT_TRUE(overlapNames({10, 20, 0}, 0.1f).empty());
}

TEST_F(PhysicsTest, EachColliderOfAStaticObjectComesGoesAndChangesOnItsOwn) {
    SceneObject& wall = object("wall");
    std::vector<BoxCollider*> parts;
    for (int i = 0; i < 3; ++i) {
        parts.push_back(wall.addComponent<BoxCollider>());
        parts.back()->setCenter({i * 3.0f, 0, 0});
    }
    const std::size_t objects = world.physics().bodyCount();
    auto foundAt = [&](float x) { return !overlapNames({x, 0, 0}, 0.1f).empty(); };
    EXPECT_TRUE(foundAt(0) && foundAt(3) && foundAt(6));
    parts[1]->setEnabled(false); // goes alone
    EXPECT_EQ(world.physics().bodyCount(), objects - 1);
    EXPECT_TRUE(foundAt(0) && !foundAt(3) && foundAt(6));
    parts[2]->setSize(Vec3(4)); // reshaped alone
    EXPECT_TRUE(foundAt(7.9f) && foundAt(0));
    wall.transform().setPosition({0, 10, 0}); // moved, then one comes back: all are at the new place
    parts[1]->setEnabled(true);
    EXPECT_EQ(world.physics().bodyCount(), objects);
    EXPECT_TRUE(overlapNames({3, 0, 0}, 0.1f).empty());
    EXPECT_EQ(overlapNames({3, 10, 0}, 0.1f), Names{"wall"});
    EXPECT_EQ(overlapNames({0, 10, 0}, 0.1f), Names{"wall"});
    // A body resting on one of them wakes when that one goes.
    SceneObject& crate = box("crate", {0, 11, 0});
    auto* body = crate.addComponent<RigidBody>();
    run(4);
    ASSERT_TRUE(body->isSleeping());
    parts[0]->setEnabled(false);
    run(0.5);
    EXPECT_LT(crate.transform().position().y, 10.5f);
}

TEST_F(PhysicsTest, AnObjectsCollidersGoDownToNoneAndComeBackOneByOne) {
    SceneObject& wall = object("wall");
    auto* left = wall.addComponent<BoxCollider>();
    auto* right = wall.addComponent<BoxCollider>();
    right->setCenter({3, 0, 0});
    const std::size_t objects = world.physics().bodyCount();
    auto foundAt = [&](float x) { return !overlapNames({x, 0, 0}, 0.1f).empty(); };
    struct Step {
        BoxCollider* collider;
        bool enabled;
        bool atLeft, atRight;
        std::size_t fewer; // than with both
    };
    const Step steps[] = {
        {left, false, false, true, 1}, {right, false, false, false, 2}, {right, true, false, true, 1},
        {left, true, true, true, 0},   {right, false, true, false, 1},  {right, true, true, true, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        s.collider->setEnabled(s.enabled);
        EXPECT_EQ(world.physics().bodyCount(), objects - s.fewer);
        EXPECT_EQ(foundAt(0), s.atLeft);
        EXPECT_EQ(foundAt(3), s.atRight);
    }
}

TEST_F(PhysicsTest, RaycastFindsTheClosestOnTheMaskedLayers) {
    box("far", {0, 0, 10});
    SceneObject& near = box("near", {0, 0, 5});
    near.setLayer(9);
    RaycastHit hit;
    ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.collider->object().name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit, 1u << 0));
    EXPECT_EQ(hit.collider->object().name(), "far");
    EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {0, 0, 1}, 4, hit)); // too short
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {0, 0, 0}, 100, hit)); // no direction
    EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {0, 1, 0}, 100, hit));
}

// Boxes of one size share their Bullet shape: resizing, removing or replacing one must leave
// the others as they were, and a body may share the shape of a static it lands on.
TEST_F(PhysicsTest, LikeSizedBoxesKeepTheirOwnSizeWhenOneChangesOrGoes) {
    box("a", {0, 0, 0});
    SceneObject& b = box("b", {10, 0, 0});
    SceneObject& c = box("c", {20, 0, 0});
    physicsSteps(1);
    b.getComponent<BoxCollider>()->setSize(Vec3(3));
    world.destroy(c);
    physicsSteps(1);
    box("d", {30, 0, 0}, Vec3(3)); // b's new size
    world.destroy(b);
    box("e", {40, 0, 0}); // a's size, after a size came and went
    SceneObject& faller = box("faller", {0, 3, 0});
    faller.addComponent<RigidBody>();
    run(2);

    struct Case {
        float x;
        const char* expected; // "" for nothing
        float top;
    };
    const Case cases[] = {
        {0.3f, "faller", 1.5f}, {0.8f, "", 0},   {10, "", 0},    {20, "", 0},
        {31.2f, "d", 1.5f},     {40, "e", 0.5f}, {40.8f, "", 0},
    };
    for (const Case& k : cases) {
        RaycastHit hit;
        const bool found = world.physics().raycast({k.x, 5, 0}, {0, -1, 0}, 10, hit);
        EXPECT_EQ(found ? hit.collider->object().name() : "", k.expected) << "at x " << k.x;
        if (found) EXPECT_NEAR(hit.point.y, k.top, 0.02f) << "at x " << k.x;
    }
}

// More touching pairs than Bullet's pools of contacts hold: the rest are taken from the heap,
// and every body still comes to rest on the floor.
TEST_F(PhysicsTest, MoreTouchingPairsThanThePoolsHoldStillAllRest) {
    box("floor", {0, -0.5f, 0}, {100, 1, 100});
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            SceneObject& o = box("b", {static_cast<float>(i) * 2 - 30, 0.6f, static_cast<float>(j) * 2 - 30});
            o.addComponent<RigidBody>();
            boxes.push_back(&o);
        }
    run(1);
    int resting = 0;
    for (SceneObject* o : boxes)
        resting += std::abs(o->transform().position().y - 0.5f) < 0.02f;
    EXPECT_EQ(resting, 900);
}

TEST_F(PhysicsTest, EveryColliderOfABodyMovesWithItAndIsFoundByItself) {
    SceneObject& o = object("cart");
    auto* left = o.addComponent<BoxCollider>();
    left->setCenter({-1, 0, 0});
    auto* right = o.addComponent<SphereCollider>();
    right->setCenter({1, 0, 0});
    auto* sensor = o.addComponent<BoxCollider>();
    sensor->setCenter({0, 2, 0});
    sensor->setTrigger(true);
    auto* b = o.addComponent<RigidBody>();
    b->setUseGravity(false);
    b->setVelocity({0, 0, 5});
    physicsSteps(10); // one unit along z
    EXPECT_NEAR(o.transform().position().z, 1, 1e-4f);
    EXPECT_EQ(world.physics().overlapSphere({-1, 0, 1}, 0.1f), std::vector<Collider*>{left});
    EXPECT_EQ(world.physics().overlapSphere({1, 0, 1}, 0.1f), std::vector<Collider*>{right});
    EXPECT_EQ(world.physics().overlapSphere({0, 2, 1}, 0.1f), std::vector<Collider*>{sensor});
    EXPECT_TRUE(world.physics().overlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(sensor->attachedRigidBody(), b);
    RaycastHit hit;
    ASSERT_TRUE(world.physics().raycast({1, 5, 1}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, right);
}

TEST_F(PhysicsTest, FrozenAxesStayFrozenForVelocitiesSetByCode) {
    RigidBody& b = floatingBody({0, 0, 0});
    b.setUseGravity(true);
    b.setConstraints(FreezePositionY | FreezePositionZ | FreezeRotation);
    b.setVelocity({1, 2, 3});
    EXPECT_EQ(b.velocity(), Vec3(1, 0, 0));
    b.setAngularVelocity({1, 1, 1});
    EXPECT_EQ(b.angularVelocity(), Vec3(0));
    b.addForce({0, 50, 50}, ForceMode::VelocityChange);
    b.addForce({0, 50, 50}, ForceMode::Impulse);
    physicsSteps(10);
    const Vec3 p = b.transform().position();
    EXPECT_NEAR(p.x, 0.2f, 1e-4f);
    EXPECT_EQ(p.y, 0); // gravity pulls on a frozen axis in vain
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(b.velocity().y, 0);
    // Freezing later drops what was already moving on that axis.
    b.setConstraints(FreezePositionX);
    b.setVelocity({1, 1, 0});
    b.setConstraints(FreezePositionX | FreezePositionY);
    EXPECT_EQ(b.velocity(), Vec3(0));
}

TEST_F(PhysicsTest, DragSlowsByTheGameFormulaAndStopsAtZero) {
    RigidBody& b = floatingBody({0, 0, 0});
    b.setDrag(2);
    b.setVelocity({10, 0, 0});
    physicsSteps(1);
    EXPECT_NEAR(b.velocity().x, 10 * (1 - 2 * 0.02f), 1e-4f);
    physicsSteps(1);
    EXPECT_NEAR(b.velocity().x, 10 * 0.96f * 0.96f, 1e-4f);
    b.setDrag(100); // more than one step's worth: clamped, never reversed
    physicsSteps(1);
    EXPECT_EQ(b.velocity().x, 0);
}

TEST_F(PhysicsTest, ForceModes) {
    struct Case {
        ForceMode mode;
        float afterCall; // velocity right after the call
        float afterStep; // after one step
        float afterTwo;  // and after the next (a force acts for one step only)
    };
    const float dt = 0.02f, mass = 2, f = 10;
    const Case cases[] = {
        {ForceMode::Force, 0, f * dt / mass, f * dt / mass},
        {ForceMode::Acceleration, 0, f * dt, f * dt},
        {ForceMode::Impulse, f / mass, f / mass, f / mass},
        {ForceMode::VelocityChange, f, f, f},
    };
    for (const Case& c : cases) {
        RigidBody& b = floatingBody({0, 0, 0}, mass);
        b.addForce({f, 0, 0}, c.mode);
        EXPECT_NEAR(b.velocity().x, c.afterCall, 1e-5f) << int(c.mode);
        physicsSteps(1);
        EXPECT_NEAR(b.velocity().x, c.afterStep, 1e-5f) << int(c.mode);
        physicsSteps(1);
        EXPECT_NEAR(b.velocity().x, c.afterTwo, 1e-5f) << int(c.mode);
        world.destroy(b.object());
    }
}

TEST_F(PhysicsTest, ValuesSetOutsideTheSimulationApplyWhenTheBodyEnters) {
    SceneObject& o = object("late");
    o.setActive(false);
    o.addComponent<SphereCollider>();
    auto* b = o.addComponent<RigidBody>();
    b->setUseGravity(false);
    b->setMass(2);
    b->setVelocity({0, 0, 3});
    b->addForce({4, 0, 0}, ForceMode::Impulse);
    b->addForce({0, 10, 0}, ForceMode::Force);
    EXPECT_EQ(b->velocity(), Vec3(2, 0, 3));
    o.setActive(true);
    EXPECT_EQ(b->velocity(), Vec3(2, 0, 3));
    physicsSteps(1);
    EXPECT_NEAR(b->velocity().y, 10 * 0.02f / 2, 1e-5f);
    // Leaving keeps the motion for the return.
    o.setActive(false);
    physicsSteps(3);
    o.setActive(true);
    EXPECT_NEAR(b->velocity().x, 2, 1e-5f);
}

TEST_F(PhysicsTest, AddingARigidBodyTurnsAStaticPieceIntoAFallingOne) {
    SceneObject& piece = box("piece", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
    physicsSteps(5);
    EXPECT_EQ(piece.transform().position().y, 5);
    const std::size_t objects = world.physics().bodyCount();
    EXPECT_EQ(piece.getComponent<BoxCollider>()->attachedRigidBody(), nullptr);

    auto* body = piece.addComponent<RigidBody>();
    body->setMass(0.001f);
    body->setDrag(1);
    body->setConstraints(FreezePositionZ | FreezeRotationX | FreezeRotationY);
    EXPECT_EQ(world.physics().bodyCount(), objects); // the static became the body
    EXPECT_EQ(piece.getComponent<BoxCollider>()->attachedRigidBody(), body);
    physicsSteps(20);
    const float fallen = piece.transform().position().y;
    EXPECT_LT(fallen, 4.5f);
    EXPECT_LT(body->velocity().y, -1);

    body->setEnabled(false); // static again, where it is
    physicsSteps(5);
    EXPECT_EQ(piece.transform().position().y, fallen);
    EXPECT_EQ(piece.getComponent<BoxCollider>()->attachedRigidBody(), nullptr);
    EXPECT_EQ(overlapNames({0, fallen, 0}, 0.1f), Names{"piece"});
}

TEST_F(PhysicsTest, ABodyRestingOnAStaticWakesWhenTheStaticGoes) {
    SceneObject& floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& crate = box("crate", {0, 0.5f, 0});
    auto* body = crate.addComponent<RigidBody>();
    run(4); // long enough to fall asleep
    ASSERT_TRUE(body->isSleeping());
    const float resting = crate.transform().position().y;
    EXPECT_NEAR(resting, 0.5f, 0.05f);
    floor.getComponent<BoxCollider>()->setEnabled(false);
    run(0.5);
    EXPECT_LT(crate.transform().position().y, resting - 0.5f);
}

// A field made in one go takes the batch path (straight into the tree of unmoving objects,
// outside the dynamics world's list): bodies, queries and rays must still meet its tiles, and a
// tile must leave it cleanly, both as a collider and as a body.
TEST_F(PhysicsTest, AFieldMadeInOneGoHoldsBodiesAnswersQueriesAndLetsTilesGo) {
    constexpr int kSide = 10; // 100 tiles, 0.9 wide, 1 apart, their tops at y = 0
    auto tileName = [](int x, int z) { return "tile" + std::to_string(x) + "_" + std::to_string(z); };
    std::vector<SceneObject*> tiles;
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            tiles.push_back(&box(tileName(x, z), {x - 5.0f, -0.5f, z - 5.0f}, {0.9f, 1, 0.9f}));
    box("sensor", {2, 0.5f, 2}, Vec3(0.5f), true);
    SceneObject& ball = object("ball");
    ball.transform().setPosition({0, 2, 0});
    ball.addComponent<SphereCollider>()->setRadius(0.25f);
    auto* body = ball.addComponent<RigidBody>();
    run(2);
    EXPECT_EQ(world.physics().bodyCount(), tiles.size() + 2);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f); // on tile5_5

    EXPECT_EQ(overlapNames({-3, -0.5f, 1}, 0.1f), Names{"tile2_6"});
    EXPECT_EQ(overlapNames({2, 0.5f, 2}, 0.1f), Names{"sensor"});
    RaycastHit hit;
    ASSERT_TRUE(world.physics().raycast({1, 5, 1}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->object().name(), "tile6_6");
    EXPECT_NEAR(hit.distance, 5, 1e-3f);

    // A tile that becomes a body falls out of the field; the one under the ball goes and the
    // ball falls through the hole.
    SceneObject& cut = *tiles[3 * kSide + 3];
    cut.addComponent<RigidBody>();
    tiles[5 * kSide + 5]->getComponent<BoxCollider>()->setEnabled(false);
    run(1);
    EXPECT_LT(cut.transform().position().y, -3);
    EXPECT_LT(ball.transform().position().y, -3);
    EXPECT_FALSE(body->isSleeping());
    EXPECT_EQ(world.physics().bodyCount(), tiles.size() + 1);
    EXPECT_TRUE(overlapNames({0, -0.5f, 0}, 0.1f).empty());
}

TEST_F(PhysicsTest, BodiesOfOneCollisionGroupPassThroughEachOtherButNotTheFloor) {
    struct Case {
        int lower, upper;
        float dropSpeed; // fast enough for continuous detection, or not
        bool stacks;
    };
    const Case cases[] = {
        {0, 0, 0, true},    {1, 1, 0, false}, {1, 1, -30, false},
        {1, 2, 0, true},    {0, 1, 0, true},  {1, 0, -30, true},
        {-3, -3, 0, false}, {-3, 3, 0, true}, {1 << 28, 1 << 28, 0, false}, // any int is a group
    };
    float x = 0;
    for (const Case& c : cases) {
        box("floor", {x, -0.5f, 0}, {2, 1, 2});
        SceneObject& lower = box("lower", {x, 0.5f, 0});
        SceneObject& upper = box("upper", {x, 2.5f, 0});
        auto* lowerBody = lower.addComponent<RigidBody>();
        auto* upperBody = upper.addComponent<RigidBody>();
        lowerBody->setCollisionGroup(c.lower);
        upperBody->setCollisionGroup(c.upper);
        upperBody->setVelocity({0, c.dropSpeed, 0});
        run(2);
        SCOPED_TRACE("groups " + std::to_string(c.lower) + " and " + std::to_string(c.upper));
        EXPECT_NEAR(lower.transform().position().y, 0.5f, 0.05f) << "both stay on the floor";
        EXPECT_NEAR(upper.transform().position().y, c.stacks ? 1.5f : 0.5f, 0.05f);
        x += 10;
    }
}

TEST_F(PhysicsTest, ASmallFastBoxStopsOnAStaticOfItsSizeWithOrWithoutContinuousDetection) {
    const float size = 0.156f; // a field piece
    float x = 0;
    // A body of a collision group sweeps past its own group's bodies only: a mate falls beside it.
    for (const int group : {0, 1})
        for (const float thicknessesPerStep : {0.3f, 0.7f, 0.8f, 1.5f, 3.0f}) {
            // One step before contact it is just clear of the static; the next would end past its
            // middle when a step covers more than a thickness.
            const float perStep = thicknessesPerStep * size;
            const float speed = -perStep / static_cast<float>(world.fixedDeltaTime());
            box("static", {x, 0, 0}, Vec3(size));
            SceneObject& piece = box("piece", {x, size + 0.001f + perStep, 0}, Vec3(size));
            auto* body = piece.addComponent<RigidBody>();
            body->setUseGravity(false);
            body->setVelocity({0, speed, 0});
            body->setCollisionGroup(group);
            if (group) {
                auto* mate =
                    box("mate", {x, size + 0.002f + 2 * perStep, 0}, Vec3(size)).addComponent<RigidBody>();
                mate->setUseGravity(false);
                mate->setVelocity({0, speed, 0});
                mate->setCollisionGroup(group);
            }
            run(1);
            EXPECT_GT(piece.transform().position().y, size * 0.5f)
                << thicknessesPerStep << " thicknesses a step, group " << group;
            x += 2;
        }
}

TEST_F(PhysicsTest, AGroupsBodiesMeetEverythingButEachOtherAsTheyComeAndGo) {
    box("floor", {0, -0.5f, 0}, {40, 1, 4});
    auto grouped = [&](std::string name, Vec3 at, int group) -> RigidBody& {
        auto* b = box(std::move(name), at).addComponent<RigidBody>();
        b->setCollisionGroup(group);
        return *b;
    };
    // Three of group 1 in one place fall into each other onto the floor; one of group 2 and an
    // ungrouped one land on them.
    for (int i = 0; i < 3; ++i)
        grouped("pile" + std::to_string(i), {0, 0.5f + 1.5f * static_cast<float>(i), 0}, 1);
    SceneObject& other = grouped("other", {0, 6, 0}, 2).object();
    SceneObject& plain = grouped("plain", {0, 9, 0}, 0).object();
    run(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(world.find("pile" + std::to_string(i))->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(other.transform().position().y, 1.5f, 0.05f);
    EXPECT_NEAR(plain.transform().position().y, 2.5f, 0.05f);
    // The queries see the group's bodies.
    EXPECT_EQ(overlapNames({0, 0.5f, 0}, 0.1f), (Names{"pile0", "pile1", "pile2"}));
    RaycastHit hit;
    ASSERT_TRUE(world.physics().raycast({0, 1.2f, 0}, {0, -1, 0}, 5, hit));
    EXPECT_EQ(hit.collider->object().name().rfind("pile", 0), 0u);

    // A body leaving the group is pushed out of its former mates; one going leaves the rest resting.
    world.find("pile2")->getComponent<RigidBody>()->setCollisionGroup(0);
    world.destroy(*world.find("pile1"));
    run(2);
    const Vec3 apart =
        world.find("pile2")->transform().position() - world.find("pile0")->transform().position();
    EXPECT_GT(glm::length(apart), 0.5f); // they started in one place
    EXPECT_NEAR(world.find("pile0")->transform().position().y, 0.5f, 0.05f);

    // A field built in one go under falling bodies of a group catches them (its pairs are found
    // tree against tree).
    std::vector<RigidBody*> falling;
    for (int i = 0; i < 5; ++i)
        falling.push_back(
            &grouped("falling" + std::to_string(i), {10 + 0.2f * static_cast<float>(i), 6, 0}, 1));
    run(0.5);
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z)
            box("tile", {8 + 0.5f * static_cast<float>(x), 2, -2 + 0.5f * static_cast<float>(z)},
                {0.5f, 1, 0.5f});
    run(3);
    for (RigidBody* b : falling)
        EXPECT_NEAR(b->object().transform().position().y, 3, 0.05f) << b->object().name();
}

// A crowd of three groups and ungrouped boxes dropped into a bin, some fast enough to sweep:
// wherever they end, no two that must collide sink into each other (a pair the broadphase
// missed would let them), and none falls through the floor.
TEST_F(PhysicsTest, ACrowdOfGroupsSettlesWithoutTwoThatMeetInsideEachOther) {
    box("floor", {0, -0.5f, 0}, {6, 1, 6});
    box("west", {-3.5f, 3, 0}, {1, 8, 6});
    box("east", {3.5f, 3, 0}, {1, 8, 6});
    box("north", {0, 3, 3.5f}, {8, 8, 1});
    box("south", {0, 3, -3.5f}, {8, 8, 1});
    Random random(7);
    struct Dropped {
        SceneObject* object;
        int group;
    };
    std::vector<Dropped> crowd;
    for (int i = 0; i < 80; ++i) {
        const int group = random.range(0, 4); // 0: none
        SceneObject& o = box(
            "box" + std::to_string(i),
            {random.range(-2.0f, 2.0f), random.range(1.0f, 12.0f), random.range(-2.0f, 2.0f)}, Vec3(0.6f));
        auto* body = o.addComponent<RigidBody>();
        body->setCollisionGroup(group);
        if (i % 5 == 0) body->setVelocity({0, -25, 0});
        crowd.push_back({&o, group});
    }
    run(4);
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        const Vec3 a = crowd[i].object->transform().position();
        EXPECT_GT(a.y, 0.1f) << crowd[i].object->name() << " fell through the floor";
        for (std::size_t j = i + 1; j < crowd.size(); ++j) {
            if (crowd[i].group != 0 && crowd[i].group == crowd[j].group) continue; // mates may
            const Vec3 b = crowd[j].object->transform().position();
            EXPECT_GT(glm::length(a - b), 0.45f)
                << crowd[i].object->name() << " (group " << crowd[i].group << ") inside "
                << crowd[j].object->name() << " (group " << crowd[j].group << ")";
        }
    }
}

TEST_F(PhysicsTest, SleepSecondsShortenTheRestBeforeABodySleeps) {
    box("floor", {0, -0.5f, 0}, {20, 1, 10});
    auto* patient = box("patient", {-5, 0.5f, 0}).addComponent<RigidBody>();
    auto* sleepy = box("sleepy", {5, 0.5f, 0}).addComponent<RigidBody>();
    sleepy->setSleepSeconds(0.25f);
    run(1);
    EXPECT_TRUE(sleepy->isSleeping());
    EXPECT_FALSE(patient->isSleeping());
    run(2);
    EXPECT_TRUE(patient->isSleeping());
    sleepy->setSleepSeconds(-1);
    EXPECT_EQ(sleepy->sleepSeconds(), 0);
    sleepy->setSleepSeconds(10);
    EXPECT_EQ(sleepy->sleepSeconds(), RigidBody::kDefaultSleepSeconds)
        << "never later than Bullet's own time";
}

TEST_F(PhysicsTest, AStillBodySleepsAtOnceAndFallsWhenItsSupportGoes) {
    SceneObject& floor = box("floor", {0, -0.5f, 0}, {20, 1, 10});
    SceneObject& lying = box("lying", {0, 0.5f, 0});
    auto* still = lying.addComponent<RigidBody>();
    still->setStillSpeed(0.05f);
    RigidBody& drifting = floatingBody({5, 3, 0});
    drifting.setStillSpeed(0.05f);
    drifting.setVelocity({0.2f, 0, 0}); // slow, but not still: only its sleepSeconds count
    run(0.3);
    EXPECT_TRUE(still->isSleeping());
    EXPECT_FALSE(drifting.isSleeping());
    // Woken when the floor goes, it is still for a step before it falls: it must not sleep then.
    floor.getComponent<BoxCollider>()->setEnabled(false);
    run(0.5);
    EXPECT_LT(lying.transform().position().y, -0.5f);
    still->setStillSpeed(-1);
    EXPECT_EQ(still->stillSpeed(), 0);
}

TEST_F(PhysicsTest, ABodyLandsOnTheFloorAndBouncesByItsMaterial) {
    // Assets outlive the scene: the world, torn down after the test body, still reads them.
    static const PhysicMaterial bouncy{.name = "Bouncy", .friction = 0.2f, .bounciness = 1};
    static const PhysicMaterial dull{.name = "Dull", .friction = 0.6f, .bounciness = 0};
    struct Case {
        const PhysicMaterial* ball;
        bool bounces;
    };
    float x = 0;
    for (const Case& c : {Case{&bouncy, true}, Case{&dull, false}}) {
        box("floor", {x, -0.5f, 0}, {2, 1, 2}).getComponent<BoxCollider>()->setMaterial(&dull);
        SceneObject& ball = object("ball");
        ball.transform().setPosition({x, 2, 0});
        ball.addComponent<SphereCollider>()->setMaterial(c.ball);
        ball.addComponent<RigidBody>();
        float lowest = 10, highestAfter = 0;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            physicsSteps(1);
            const float y = ball.transform().position().y;
            lowest = std::min(lowest, y);
            landed = landed || y < 0.55f;
            if (landed) highestAfter = std::max(highestAfter, y);
        }
        EXPECT_GT(lowest, 0.4f); // never through the floor
        // 1 against 0 averages to half a bounce; 0 against 0 stays down.
        if (c.bounces)
            EXPECT_GT(highestAfter, 0.65f);
        else
            EXPECT_LT(highestAfter, 0.52f);
        x += 10;
    }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndHasAVelocity) {
    SceneObject& o = box("platform", {0, 0, 0});
    auto* b = o.addComponent<RigidBody>();
    b->setKinematic(true);
    for (int i = 1; i <= 5; ++i) {
        o.transform().setPosition({0.1f * i, 0, 0});
        physicsSteps(1);
    }
    EXPECT_NEAR(o.transform().position().x, 0.5f, 1e-5f); // no gravity, no drift
    EXPECT_EQ(o.transform().position().y, 0);
    EXPECT_NEAR(b->velocity().x, 0.1f / 0.02f, 1e-3f);
    b->addForce({100, 0, 0});
    physicsSteps(1);
    EXPECT_NEAR(o.transform().position().x, 0.5f, 1e-5f);
    b->setKinematic(false); // and now it falls
    physicsSteps(10);
    EXPECT_LT(o.transform().position().y, -0.1f);
}

TEST_F(PhysicsTest, WarmUpDetectsWithoutSimulating) {
    RigidBody& b = floatingBody({0, 3, 0});
    b.setUseGravity(true);
    world.physics().warmUp();
    EXPECT_EQ(b.transform().position().y, 3);
    EXPECT_EQ(b.velocity(), Vec3(0));
}

TEST_F(PhysicsTest, GravityCanBeChangedAndSwitchedOffPerBody) {
    RigidBody& free = floatingBody({0, 0, 0});
    RigidBody& pulled = floatingBody({5, 0, 0});
    pulled.setUseGravity(true);
    world.physics().setGravity({0, 0, -10});
    EXPECT_EQ(world.physics().gravity(), Vec3(0, 0, -10));
    physicsSteps(1);
    EXPECT_EQ(free.velocity(), Vec3(0));
    EXPECT_NEAR(pulled.velocity().z, -0.2f, 1e-5f);
}

} // namespace
} // namespace sf::test
