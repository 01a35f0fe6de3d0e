// The contact binding (a trigger that calls named methods on what touches it or on a named
// object) at run time and in `check`; the parent constraint whose only source is gone and a
// chain of constraints made back to front; the carrier along way points.
#include "platform/files/SceneFile.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/motion/PathMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriggerBinding.h"
#include "platform/scene/Registry.h"
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// Drives a trigger binding by moving kinematic objects in and out of a gate at the origin, and
// counts the calls that reach Receiver components. The same Receiver is registered for the build
// check, where scene files written to a temporary directory must yield exact error locations. The
// remaining tests run constraints and a path mover frame by frame and compare positions with
// hand-computed ones. Contact tests depend on order: an object has to leave the gate before it can
// enter again.
class Receiver : public Component {
public:
    void describe(Fields& f) override {
        f.method("Hit", [this] { ++hits; });
    }
    int hits = 0;
};

// Passes the type name explicitly, the same string that the contact calls use to name their
// component.
template <class T> T* add(SceneObject& o, const char* type) {
    return static_cast<T*>(&o.addComponent(std::make_unique<T>(), hooksOf<T>(), type));
}

class ContactBindingTest : public SceneFixture {
protected:
    ContactBindingTest() {
        add<BoxCollider>(gate, "BoxCollider")->setTrigger(true);
        binding = add<TriggerBinding>(gate, "TriggerBinding");
        binding->tag = "Piece";
        // Without a target the call goes to the touching object; the second call names the counter
        // and sets hasTarget to say so.
        ContactCall toucher{"Receiver", "Hit"};
        ContactCall named{"Receiver", "Hit", &counter, true};
        binding->onEnter.calls() = {toucher, named};
        counterHits = add<Receiver>(counter, "Receiver");
    }
    // A moving trigger (kinematic body) with a Receiver, parked away from the gate.
    Receiver* mover(SceneObject& o, const char* tag) {
        o.setTag(tag);
        o.transform().setPosition({5, 0, 0});
        add<RigidBody>(o, "RigidBody")->setKinematic(true);
        add<BoxCollider>(o, "BoxCollider")->setTrigger(true);
        return add<Receiver>(o, "Receiver");
    }
    // The pose is set directly, and the steps that follow give the physics time to report the
    // contact before the test reads any counter.
    void enter(SceneObject& o) {
        o.transform().setPosition({0, 0, 0});
        step(3);
    }
    void leave(SceneObject& o) {
        o.transform().setPosition({5, 0, 0});
        step(3);
    }
    // Both objects are member initialisers, so they exist before the constructor body adds
    // components and takes the counter's address.
    SceneObject& gate = object("Gate");
    SceneObject& counter = object("Counter");
    TriggerBinding* binding;
    Receiver* counterHits;
};

TEST_F(ContactBindingTest, CallsTheTouchingObjectAndTheNamedOneForTheTagOnly) {
    SceneObject& piece = object("Piece");
    SceneObject& other = object("Other");
    Receiver* pieceHits = mover(piece, "Piece");
    Receiver* otherHits = mover(other, "Untagged");
    step();
    // This object stays in the gate from here on, so the later counts also show that its presence
    // adds nothing.
    enter(other);
    EXPECT_EQ(otherHits->hits, 0);
    EXPECT_EQ(counterHits->hits, 0);
    enter(piece);
    EXPECT_EQ(pieceHits->hits, 1);
    EXPECT_EQ(counterHits->hits, 1);
    step(10); // staying is no second enter
    EXPECT_EQ(pieceHits->hits, 1);
    leave(piece);
    enter(piece);
    EXPECT_EQ(pieceHits->hits, 2);

    // A named target that has gone is skipped; the toucher still gets its call.
    world.destroy(counter);
    // The counter's Receiver went with its object, so counterHits must not be read from here on.
    leave(piece);
    enter(piece);
    EXPECT_EQ(pieceHits->hits, 3);
}

TEST_F(ContactBindingTest, OnceFiresForTheFirstColliderItsCallsReach) {
    binding->once = true;
    // Keeps the first call, the one without a target, and drops the one for the counter.
    binding->onEnter.calls().resize(1); // the touching object only
    SceneObject& a = object("A");
    SceneObject& b = object("B");
    SceneObject& bystander = object("Bystander");
    Receiver* aHits = mover(a, "Piece");
    Receiver* bHits = mover(b, "Piece");
    mover(bystander, "Piece");
    world.destroy(*bystander.getComponent<Receiver>()); // nothing to call on it
    step();
    enter(bystander);
    // The tag matched but no call found a Receiver, so the single firing is not spent.
    EXPECT_FALSE(binding->fired());
    enter(a);
    enter(b);
    EXPECT_EQ(aHits->hits, 1);
    EXPECT_EQ(bHits->hits, 0);
    EXPECT_TRUE(binding->fired());
    // The second piece is already inside and staying is no enter, so after rearming it has to
    // leave and come back to be counted.
    binding->Rearm();
    leave(b);
    enter(b);
    EXPECT_EQ(bHits->hits, 1);
}

// --- check ----------------------------------------------------------------------------------

class ContactCheckTest : public ::testing::Test {
protected:
    ContactCheckTest() {
        dir = processTempDir("sawfield-contact");
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/launch.json", "scenes/track.json"]})";
        std::ofstream(dir / "scenes/launch.json") << R"({"name": "Launch", "objects": []})";
        // The check needs the type and its described methods to tell a misspelt name from a valid
        // one; nothing is run.
        registry.add<Receiver>("Receiver");
        registerPlatform(registry);
    }
    ~ContactCheckTest() override { fs::remove_all(dir); }
    // Rewrites the track scene with the given call list in the Gate's binding, then checks the
    // whole build and returns the errors. The list is pasted in as raw JSON, so it has to be a
    // complete array.
    std::vector<std::string> check(const std::string& onEnter) {
        std::ofstream(dir / "scenes/track.json") << R"({"name": "Track", "objects": [
            {"name": "Counter", "components": [{"type": "Receiver"}]},
            {"name": "Plain"},
            {"name": "Gate", "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true}},
                {"type": "TriggerBinding", "fields": {"tag": "Piece", "onEnter": )" +
                                                        onEnter + R"(}}]}]})";
        return checkBuild((dir / "build.json").string(), registry).errors;
    }
    fs::path dir;
    Registry registry;
};

TEST_F(ContactCheckTest, RefusesAComponentOrMethodThatDoesNotExistNamingFileAndObject) {
    EXPECT_TRUE(check(R"([{"component": "Receiver", "method": "Hit"},
                          {"target": "Counter", "component": "Receiver", "method": "Hit"}])")
                    .empty());
    // Counting from zero, Gate is objects[2] and its binding components[1]. The trailing dot lets
    // a case append the key at fault; the case with a missing key spells the path out without it.
    const std::string place =
        (dir / "scenes/track.json").string() + ": objects[2].components[1].fields.onEnter[0].";
    struct Case {
        const char* onEnter;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"([{"component": "Reciever", "method": "Hit"}])",
         place + "component: unknown component type \"Reciever\""},
        {R"([{"component": "Receiver", "method": "Hot"}])",
         place + "method: Receiver has no method \"Hot\" (methods: Hit)"},
        {R"([{"target": "Plain", "component": "Receiver", "method": "Hit"}])",
         place + "target: \"Plain\" has no Receiver"},
        {R"([{"target": "Nowhere", "component": "Receiver", "method": "Hit"}])",
         place + "target: \"Nowhere\""},
        {R"([{"component": "Receiver"}])",
         (dir / "scenes/track.json").string() +
             ": objects[2].components[1].fields.onEnter[0]: a contact call needs \"method\""},
        {R"([{"component": "Receiver", "method": "Hit", "argument": "Counter"}])",
         place + "argument: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onEnter);
        const std::vector<std::string> errors = check(c.onEnter);
        // One mistake must give one error, with no further ones following from it.
        ASSERT_EQ(errors.size(), 1u);
        // rfind from position 0 is a starts-with test, so a case may give just the start of the
        // message, as the one for "Nowhere" does.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

// --- parent constraint ----------------------------------------------------------------------

TEST_F(SceneFixture, AConstraintWhoseOnlySourceIsDestroyedHoldsStill) {
    SceneObject& source = object("Source");
    SceneObject& piece = object("Piece");
    auto* pc = piece.addComponent<ParentConstraint>();
    pc->sources = {{&source.transform(), 1}};
    // The offset adds 1 on z, so a source at (2, 0, 3) puts the piece at (2, 0, 4).
    pc->translationOffsets = {{0, 0, 1}};
    source.transform().setPosition({2, 0, 3});
    step();
    expectNear(piece.transform().position(), {2, 0, 4});
    world.destroy(source);
    step(); // the source's memory is freed at the end of this frame
    for (int i = 0; i < 3; ++i) {
        step();
        expectNear(piece.transform().position(), {2, 0, 4});
    }
    // The entry stays in the list, but its reference now reads as empty.
    EXPECT_FALSE(pc->sources[0].transform);
}

// Gives each case its own world and runs a single frame, so a link that reads its source before
// that source has moved shows up as a wrong position. With 5 links and the head at z = 10, they
// must stand at 11, 12, 13, 14 and 15.
TEST(ParentConstraintChain, AChainMadeBackToFrontFollowsItsHeadInTheSameFrameAtAnyLength) {
    struct Case {
        int links;
        bool loop; // the head follows the last link too (x and y): a loop is cut where the pass enters it
    };
    // 100,000 links once overflowed the call stack of a recursive solve.
    for (const Case c : {Case{5, false}, Case{100000, false}, Case{5, true}}) {
        SCOPED_TRACE(testing::Message() << c.links << " links" << (c.loop ? ", a loop" : ""));
        World world;
        SceneObject& head = world.createObject("Head");
        std::vector<SceneObject*> links;
        for (int i = 0; i < c.links; ++i)
            links.push_back(&world.createObject("Link" + std::to_string(i)));
        // The last link's constraint runs first in the late pass.
        for (int i = c.links - 1; i >= 0; --i) {
            auto* pc = links[static_cast<std::size_t>(i)]->addComponent<ParentConstraint>();
            pc->sources = {
                {i == 0 ? &head.transform() : &links[static_cast<std::size_t>(i) - 1]->transform(), 1}};
            pc->translationOffsets = {{0, 0, 1}};
        }
        if (c.loop) {
            auto* pc = head.addComponent<ParentConstraint>();
            pc->sources = {{&links.back()->transform(), 1}};
            // The head keeps its own z of 10. If z followed the last link too, each turn of the
            // loop would add the offsets again and no fixed answer would exist.
            pc->translateZ = false;
        }
        head.transform().setPosition({0, 0, 10});
        world.frame(1.0 / 60);
        // Exact comparison holds even for the long chain: its last z is 100010, and a float
        // represents whole numbers exactly up to 16777216.
        for (int i = 0; i < c.links; ++i)
            ASSERT_EQ(links[static_cast<std::size_t>(i)]->transform().position(), Vec3(0, 0, 11.0f + i)) << i;
    }
}

// --- path mover -----------------------------------------------------------------------------

TEST_F(SceneFixture, ThePathMoverRunsTheWayPointsAtItsSpeedAndStopsAtTheEnd) {
    SceneObject& carrier = object("Carrier");
    auto* mover = carrier.addComponent<PathMover>();
    // Two legs of 10 make a path of 20. At speed 6 the carrier has gone 6 after one second and 12
    // after two, which is 2 along the second leg.
    mover->points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    mover->speed = 6;
    // Both facing checks are made more than 0.5 away from the corner at 10, so the expected
    // forward is simply the direction of the leg.
    mover->lookAhead = 0.5f;
    step();
    expectNear(carrier.transform().position(), {0, 0, 0}); // waits for Play
    mover->Play();
    run(1);
    expectNear(carrier.transform().position(), {0, 0, 6}, 1e-3f);
    expectNear(carrier.transform().forward(), {0, 0, 1}, 1e-3f);
    run(1);
    expectNear(carrier.transform().position(), {2, 0, 10}, 1e-3f);
    expectNear(carrier.transform().forward(), {1, 0, 0}, 1e-3f); // turned right onto +x
    // Seven seconds would cover 42, well past the end at 20, so the carrier must be held at the
    // last point.
    run(5);
    expectNear(carrier.transform().position(), {10, 0, 10}, 1e-3f);
    EXPECT_TRUE(mover->atEnd());

    float along = 0, lateral = 0;
    // The answer depends on the given point, not on the carrier, which now rests at the end. Here
    // the nearest path point is (0, 0, 4), giving 4 along and 1 to the side.
    mover->project({1, 0, 4}, along, lateral);
    EXPECT_NEAR(along, 4, 1e-4);
    EXPECT_NEAR(lateral, 1, 1e-4); // +x is to the right of +z
    // The nearest point is (5, 0, 10) on the second leg: 10 for the first leg plus 5 gives 15
    // along.
    mover->project({5, 0, 12}, along, lateral);
    EXPECT_NEAR(along, 15, 1e-4);
    EXPECT_NEAR(lateral, -2, 1e-4); // +z is to the left of +x
}

} // namespace
} // namespace sf::test
