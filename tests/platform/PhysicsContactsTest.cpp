// Trigger enter / stay / exit and collision start: found by diffing the touching pairs of
// consecutive steps, delivered after the step to the components of both objects.
#include "support/SceneFixture.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Assets.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// Sets up pairs of touching objects, advances physics step by step and compares the exact sequence
// of contact callbacks with an expected list. Recorder components on the objects append to this
// one shared log, and the fixture's take() hands over what has gathered and leaves the log empty,
// so each check covers just the steps since the last one. Because whole lists are compared, the
// tests also pin the order in which the two sides of a pair are told. The log outlives a single
// test, so the fixture empties it on construction.
std::vector<std::string> log;

// Records every contact as "<own object>.<kind>:<other object>".
class ContactRecorder : public Component {
public:
    // Runs after the entry is written, so an action that destroys the other object cannot lose the
    // record or take away the name it needs.
    std::function<void(Collider&)> onEnter; // an extra action, run after recording
    void onTriggerEnter(Collider& other) override {
        note("enter", other);
        if (onEnter) onEnter(other);
    }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onCollisionStart(Collider& other) override { note("hit", other); }

private:
    void note(const char* kind, Collider& other) {
        log.push_back(object().name() + "." + kind + ":" + other.object().name());
    }
};

class PhysicsContactsTest : public SceneFixture {
protected:
    PhysicsContactsTest() { log.clear(); }
    // Each frame lasts exactly one fixed step, so n frames give n rounds of contact callbacks and
    // the expected logs can be counted.
    void physicsSteps(int n) { step(n, world.fixedDeltaTime()); }

    // A trigger without a rigid body, so it is static: it needs a moving partner such as mover()
    // to report anything.
    SceneObject& trigger(std::string name, Vec3 position, Vec3 size = Vec3(1)) {
        SceneObject& o = object(std::move(name));
        o.transform().setPosition(position);
        auto* c = o.addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(true);
        o.addComponent<ContactRecorder>();
        return o;
    }
    // A body that code places where it wants (kinematic), with a recorder.
    SceneObject& mover(std::string name, Vec3 position) {
        SceneObject& o = object(std::move(name));
        o.transform().setPosition(position);
        o.addComponent<SphereCollider>()->setRadius(0.25f);
        o.addComponent<RigidBody>()->setKinematic(true);
        o.addComponent<ContactRecorder>();
        return o;
    }
    // Swapping with a fresh vector returns the entries and empties the log in one go; calling it
    // without using the result discards them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Log = std::vector<std::string>;

TEST_F(PhysicsContactsTest, AMaterialChangeKeepsTheContactAndActsOnTheNextSteps) {
    const PhysicMaterial dull{.name = "Dull", .friction = 0.6f, .bounciness = 0};
    const PhysicMaterial bouncy{.name = "Bouncy", .friction = 0.2f, .bounciness = 1};
    SceneObject& floor = object("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    auto* floorBox = floor.addComponent<BoxCollider>();
    floorBox->setSize({4, 1, 4});
    floorBox->setMaterial(&dull);
    SceneObject& ball = object("ball");
    ball.transform().setPosition({0, 0.3f, 0});
    ball.addComponent<SphereCollider>()->setRadius(0.25f);
    ball.addComponent<RigidBody>();
    ball.addComponent<ContactRecorder>();
    physicsSteps(30);
    // The ball starts 0.05 above the floor, lands and stays for the rest of the 30 steps, yet a
    // solid contact is logged once, at its start.
    EXPECT_EQ(take(), (Log{"ball.hit:floor"}));

    floorBox->setMaterial(&bouncy); // the ball rests on it: no new start
    physicsSteps(10);
    EXPECT_TRUE(take().empty());

    // Dropped again, it bounces by the floor's new material (1 against 0 averages to half a bounce).
    ball.transform().setPosition({0, 2, 0});
    // Clears any speed left from resting, so the drop starts from zero and the bounce height can
    // be predicted.
    ball.getComponent<RigidBody>()->setVelocity(Vec3(0));
    float highestAfter = 0;
    bool landed = false;
    for (int i = 0; i < 100; ++i) {
        physicsSteps(1);
        const float y = ball.transform().position().y;
        // The ball's centre rests at 0.25, so below 0.3 it has reached the floor. Heights count
        // from then on, or the starting height of 2 would pass as the bounce.
        landed = landed || y < 0.3f;
        if (landed) highestAfter = std::max(highestAfter, y);
    }
    // Falling from 2 to 0.25 is 1.75. Half the speed gives a quarter of the height, about 0.44, so
    // the peak is near 0.69; with the old material the ball would stay near 0.25.
    EXPECT_GT(highestAfter, 0.65f);
}

TEST_F(PhysicsContactsTest, APairIsTrackedOnceSomeoneListensAndALateListenerHearsTheEnter) {
    SceneObject& zone = object("zone");
    auto* box = zone.addComponent<BoxCollider>();
    box->setTrigger(true);
    SceneObject& m = object("m");
    m.transform().setPosition({0.3f, 0, 0});
    m.addComponent<SphereCollider>()->setRadius(0.25f);
    m.addComponent<RigidBody>()->setKinematic(true);
    physicsSteps(3); // touching all along, with nobody to tell
    m.addComponent<ContactRecorder>();
    physicsSteps(2);
    // The overlap is three steps old, but for the new listener it begins now: an enter on the
    // first step, a stay on the second. The zone has no recorder, so its side is absent.
    EXPECT_EQ(take(), (Log{"m.enter:zone", "m.stay:zone"}));
    m.transform().setPosition({5, 0, 0});
    physicsSteps(1);
    EXPECT_EQ(take(), (Log{"m.exit:zone"}));
}

TEST_F(PhysicsContactsTest, AListenerAddedOnEitherSideOfABuiltPairHearsIt) {
    // A still collider and a body, touching for a few steps before anyone listens: a trigger
    // pair (the body kinematic) and a solid one (the body resting on the collider).
    const struct {
        // Which of the two objects gets the recorder once the pair has been touching for a while.
        const char* listener;
        bool solid;
        // A trigger pair gives an enter and then a stay over the two steps; a solid pair gives a
        // single hit, as there is no callback for a solid contact that lasts.
        Log heard;
    } cases[] = {
        {"zone", false, {"zone.enter:m", "zone.stay:m"}},
        {"m", false, {"m.enter:zone", "m.stay:zone"}},
        {"zone", true, {"zone.hit:m"}},
        {"m", true, {"m.hit:zone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listener) + (c.solid ? " on a solid pair" : " on a trigger pair"));
        SceneObject& zone = object("zone");
        auto* box = zone.addComponent<BoxCollider>();
        box->setSize({4, 1, 4});
        box->setTrigger(!c.solid);
        SceneObject& m = object("m");
        // The box's top is at 0.5, so 0.75 puts a solid ball of radius 0.25 right on it, while 0
        // puts the kinematic one inside the trigger.
        m.transform().setPosition({0.3f, c.solid ? 0.75f : 0.0f, 0});
        m.addComponent<SphereCollider>()->setRadius(0.25f);
        m.addComponent<RigidBody>()->setKinematic(!c.solid);
        physicsSteps(30);
        EXPECT_EQ(take(), Log{});
        (std::string(c.listener) == "zone" ? zone : m).addComponent<ContactRecorder>();
        physicsSteps(2);
        EXPECT_EQ(take(), c.heard);
        world.destroy(zone);
        world.destroy(m);
        physicsSteps(1);
        // Drops whatever the clean-up logged, so the next case, which reuses both names, starts
        // from an empty log.
        take();
    }
}

TEST_F(PhysicsContactsTest, EnterStayExitInOrderToBothSides) {
    trigger("zone", {0, 0, 0});
    SceneObject& m = mover("m", {5, 0, 0});
    physicsSteps(2);
    EXPECT_TRUE(take().empty());
    m.transform().setPosition({0.3f, 0, 0});
    physicsSteps(1);
    // Both sides hear of the same step, the zone before the mover; the zone was created first.
    EXPECT_EQ(take(), (Log{"zone.enter:m", "m.enter:zone"}));
    physicsSteps(3);
    EXPECT_EQ(take(), (Log{"zone.stay:m", "m.stay:zone", "zone.stay:m", "m.stay:zone", "zone.stay:m",
                           "m.stay:zone"}));
    // The box reaches x = 0.5 and the ball's radius is 0.25, so they touch up to 0.75.
    m.transform().setPosition({0.74f, 0, 0}); // still touching by 0.01
    physicsSteps(1);
    EXPECT_EQ(take(), (Log{"zone.stay:m", "m.stay:zone"}));
    // The gap is 0.05. Bullet may still keep a pair this close, so the exit shows that real
    // distance decides and not the mere existence of the pair.
    m.transform().setPosition({0.8f, 0, 0}); // near (within Bullet's margin), not touching
    physicsSteps(1);
    EXPECT_EQ(take(), (Log{"zone.exit:m", "m.exit:zone"}));
    physicsSteps(2);
    EXPECT_TRUE(take().empty());
}

TEST_F(PhysicsContactsTest, AFallingBodyPassesThroughATriggerOnceAndHitsTheFloorOnce) {
    // The slab spans y 1.75 to 2.25, so a ball of radius 0.25 touches it while its centre is
    // between 2.5 and 1.5. That takes several steps at falling speed, enough for at least one
    // stay.
    trigger("zone", {0, 2, 0}, {4, 0.5f, 4});
    SceneObject& floor = object("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->setSize({10, 1, 10});
    floor.addComponent<ContactRecorder>();
    SceneObject& ball = object("ball");
    ball.transform().setPosition({0, 4, 0});
    ball.addComponent<SphereCollider>()->setRadius(0.25f);
    ball.addComponent<RigidBody>();
    ball.addComponent<ContactRecorder>();
    run(3);
    const Log all = take();
    auto count = [&](const std::string& e) { return std::count(all.begin(), all.end(), e); };
    EXPECT_EQ(count("zone.enter:ball"), 1);
    EXPECT_EQ(count("ball.enter:zone"), 1);
    EXPECT_EQ(count("zone.exit:ball"), 1);
    EXPECT_GE(count("zone.stay:ball"), 1);
    EXPECT_EQ(count("floor.hit:ball"), 1); // it rests there: one start, no more
    EXPECT_EQ(count("ball.hit:floor"), 1);
    // Index of the first such entry. A missing entry would give the log's size, which the counts
    // above already rule out.
    const auto at = [&](const std::string& e) { return std::find(all.begin(), all.end(), e) - all.begin(); };
    EXPECT_LT(at("zone.enter:ball"), at("zone.stay:ball"));
    EXPECT_LT(at("zone.stay:ball"), at("zone.exit:ball"));
    EXPECT_LT(at("zone.exit:ball"), at("floor.hit:ball"));
}

TEST_F(PhysicsContactsTest, NoContactIsDeliveredForAnObjectDestroyedMeanwhile) {
    SceneObject& zone = trigger("zone", {0, 0, 0});
    SceneObject& m = mover("m", {0, 0, 0});
    // The zone's handler runs first and destroys the mover: the mover hears nothing.
    zone.getComponent<ContactRecorder>()->onEnter = [&](Collider& other) { world.destroy(other.object()); };
    physicsSteps(1);
    EXPECT_EQ(take(), Log{"zone.enter:m"});
    physicsSteps(2);
    EXPECT_TRUE(take().empty()); // and no exit for the dead
    (void)m;
}

TEST_F(PhysicsContactsTest, ADisabledColliderLeavesWithoutAnExitAndEntersAgain) {
    trigger("zone", {0, 0, 0});
    SceneObject& m = mover("m", {0, 0, 0});
    physicsSteps(1);
    take();
    m.getComponent<SphereCollider>()->setEnabled(false);
    physicsSteps(2);
    // Switching the collider off drops the pair silently, on both sides. Code that counts enters
    // against exits must allow for this.
    EXPECT_TRUE(take().empty());
    m.getComponent<SphereCollider>()->setEnabled(true);
    physicsSteps(1);
    // The drop also forgot the earlier contact, so coming back in the same place is an enter and
    // not a stay.
    EXPECT_EQ(take(), (Log{"zone.enter:m", "m.enter:zone"}));
    // Deactivating the whole object behaves like disabling its collider: no exit for either side.
    m.setActive(false);
    physicsSteps(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(PhysicsContactsTest, OnlyEnabledComponentsOnActiveObjectsHear) {
    SceneObject& zone = trigger("zone", {0, 0, 0});
    zone.getComponent<ContactRecorder>()->setEnabled(false);
    mover("m", {0, 0, 0});
    physicsSteps(1);
    // The recorder's enabled state is checked for each side on its own: the zone's is off, yet the
    // mover still hears the contact.
    EXPECT_EQ(take(), Log{"m.enter:zone"});
}

TEST_F(PhysicsContactsTest, ATriggerOnARigidBodySeesStaticSolids) {
    SceneObject& wall = object("wall");
    wall.addComponent<BoxCollider>();
    wall.addComponent<ContactRecorder>();
    SceneObject& probe = object("probe");
    probe.transform().setPosition({3, 0, 0});
    auto* c = probe.addComponent<SphereCollider>();
    c->setTrigger(true);
    auto* b = probe.addComponent<RigidBody>();
    b->setUseGravity(false);
    probe.addComponent<ContactRecorder>();
    b->setVelocity({-5, 0, 0});
    run(1, 0.02);
    const Log all = take();
    // The wall is solid and the trigger flag is on the probe, but one trigger in the pair is
    // enough for both sides to get trigger callbacks.
    EXPECT_EQ(std::count(all.begin(), all.end(), "wall.enter:probe"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "probe.exit:wall"), 1);
    // At 5 units a second for one second it goes from x = 3 to about -2, right through the wall.
    EXPECT_LT(probe.transform().position().x, -1); // a trigger does not stop it
}

TEST_F(PhysicsContactsTest, StaticsDoNotMeetStatics) {
    trigger("zone", {0, 0, 0});
    SceneObject& block = object("block");
    block.transform().setPosition({5, 0, 0});
    block.addComponent<BoxCollider>();
    block.addComponent<ContactRecorder>();
    // Moved into the zone by code. Neither object has a rigid body, so the overlap is not
    // reported, although the block has a recorder.
    block.transform().setPosition({0, 0, 0});
    physicsSteps(2);
    EXPECT_TRUE(take().empty());
}

TEST_F(PhysicsContactsTest, TwoBodiesCollideOnceAndTurningSolidIsANewContact) {
    SceneObject& a = mover("a", {0, 0, 0});
    SceneObject& b = object("b");
    // Two radii of 0.25 reach 0.5, so at 0.45 the balls overlap by 0.05.
    b.transform().setPosition({0.45f, 0, 0});
    b.addComponent<SphereCollider>()->setRadius(0.25f);
    b.addComponent<RigidBody>()->setUseGravity(false);
    b.addComponent<ContactRecorder>();
    physicsSteps(1);
    EXPECT_EQ(take(), (Log{"a.hit:b", "b.hit:a"}));
    b.getComponent<RigidBody>()->setVelocity(Vec3(0));
    // The solid contact may have pushed b away, so it is put back at rest to make sure the pair
    // still overlaps when its kind changes.
    b.transform().setPosition({0.45f, 0, 0});
    b.getComponent<SphereCollider>()->setTrigger(true);
    physicsSteps(1);
    // The same overlap now counts as a new trigger contact: an enter rather than a stay, and
    // nothing is logged for the end of the solid one.
    EXPECT_EQ(take(), (Log{"a.enter:b", "b.enter:a"}));
    (void)a;
}

TEST_F(PhysicsContactsTest, ACharacterControllerEntersTriggers) {
    trigger("money", {3, 1, 0});
    SceneObject& player = object("player");
    // No collider or rigid body is added here: the controller alone makes the player something a
    // static trigger can detect.
    auto* cc = player.addComponent<CharacterController>();
    player.addComponent<ContactRecorder>();
    cc->move({3, 0, 0}); // triggers do not block it
    EXPECT_NEAR(player.transform().position().x, 3, 1e-4f);
    physicsSteps(1);
    EXPECT_EQ(take(), (Log{"money.enter:player", "player.enter:money"}));
}

} // namespace
} // namespace sf::test
