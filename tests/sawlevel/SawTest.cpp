// The saw: tiers and colours, cutting up to the capacity and the tolerance, the speed-up
// rule, the sweep and the end of a level, leaving the play area, bubbles, colour doors,
// the finish object, and a scripted throw through a small field under real physics.
#include "sawlevel/SawLevelFixture.h"

#include "frame/HapticType.h"
#include "frame/UIManager.h"
#include "sawlevel/TransformDoorDiamonds.h"
#include "sawlevel/TransformDoorManager.h"
#include "sawlevel/TransformDoorObjects.h"

#include <gmock/gmock.h>

namespace sf::test {
namespace {

// Checks the life of a saw from its creation to its removal, calling its contact methods directly
// where one rule is at stake and letting frames run where the effect comes later. Contacts go
// through PieceTriggered(), which counts pieces towards the capacity; a full saw is stopped and
// soon after sent out. A saw that gets too far away is destroyed and reported, and while the game
// runs the next one follows. A fresh saw is frozen in X and Y, so a test that sets a velocity
// first calls unfreeze() or throws it. The helpers read materials, blade size and object counts.
class SawTest : public SawLevelFixture {
protected:
    std::string shown(SceneObject* o) const {
        const MeshRenderer* r = o->getComponent<MeshRenderer>();
        return r && !r->materials.empty() ? nameOf(r->materials[0]) : "(none)";
    }
    // The saw must exist and the tier must have a child of this name; neither look-up is checked
    // for null.
    std::string shownPart(int tier, const char* part) const {
        return shown(&tierModel(tier)->transform().find(part)->object());
    }
    // The template builds the blade at 151, and the sizes expected below fit a loss of 50 /
    // capacity per counted piece: 5 at a capacity of 10, all 50 at a capacity of 1.
    float bladeScale(int tier) const { return tierModel(tier)->transform().find("testere")->localScale().x; }
    // A cut piece drops out of this count because its tag has changed to "ReadyForCoin".
    int activePieces() const { return static_cast<int>(world.findAllWithTag("piece").size()); }
    // An object counts only if its parents are active too, so an effect that is hidden and not
    // destroyed is left out.
    int objectsShown(const std::string& name) const {
        int n = 0;
        world.visitAll([&](SceneObject& o) {
            if (o.name() == name && o.activeInHierarchy()) ++n;
            return true;
        });
        return n;
    }
};

TEST_F(SawTest, TierFollowsTheCapacityUpgradeLevel) {
    level();
    // Two upgrade levels share a tier, upg0 / 2 in whole numbers with 3 as the cap: 5 gives 2, and
    // 9 would give 4 but stays at 3.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {9, 3}};
    for (auto [upg0, tier] : cases) {
        SCOPED_TRACE(upg0);
        world.store().setInt("upg0", upg0);
        EXPECT_EQ(saw()->GetSawChild(), tier);
        saw()->TestereChange();
        // Covers tiers 0 to 2 only; for upg0 of 6 and 9 this means that all three are off.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(tierModel(t)->activeSelf(), t == tier) << t;
    }
    // Tier 3 is never hidden by a change, so it stays on beside a lower tier.
    world.store().setInt("upg0", 0);
    saw()->TestereChange();
    EXPECT_TRUE(tierModel(0)->activeSelf());
    EXPECT_TRUE(tierModel(3)->activeSelf());
}

// The saw's index is a position in SawMaterialsIndexes, and the entry there picks the library
// variant. The list holds numbers that differ from their positions, so using the index itself as
// the variant would show L0.2 and fail.
TEST_F(SawTest, TakesTheColoursOfItsPaletteNumberFromTheLibrary) {
    level({.groups = {{"0", 3}, {"1", 3}, {"2", 3}}, .sawMaterials = {"4", "0", "6"}});
    saw()->index = "2"; // palette number 6
    saw()->TestereChange();
    EXPECT_EQ(shownPart(0, "renk"), "L0.6.renk");
    EXPECT_EQ(shownPart(0, "renk2"), "L0.6.renk2");
    EXPECT_EQ(nameOf(bladeRenderer(*tierModel(0))->materials[0]), "L0.6.testere");

    world.store().setInt("upg0", 2); // tier 1: its blade's renderer is on the blade's first child
    saw()->TestereChange();
    EXPECT_EQ(shownPart(1, "renk"), "L1.6.renk");
    EXPECT_EQ(nameOf(bladeRenderer(*tierModel(1))->materials[0]), "L1.6.testere");
    // Taking the new materials must not put a renderer on the blade itself.
    EXPECT_EQ(tierModel(1)->transform().find("testere")->object().getComponent<MeshRenderer>(), nullptr);
}

// The warning text tells at which step the look-up ended: no entry for the index, an entry that is
// no number, or a number without a variant in the library.
struct ColourGapCase {
    const char* index;
    const char* warning;
};

TEST_F(SawTest, AColourWithoutLibraryVariantLeavesTheMaterialsWithOneWarning) {
    const ColourGapCase cases[] = {
        {"5", "SawMaterialsIndexes has no entry for colour index \"5\""},
        {"x", "SawMaterialsIndexes has no entry for colour index \"x\""},
        {"1", "has no variant 9 for tier 0"},
        {"2", "SawMaterialsIndexes[2] \"blue\" is not a palette number"},
    };
    for (const ColourGapCase& c : cases) {
        SCOPED_TRACE(c.index);
        reset();
        // With this list "5" is past the end, "x" is no position, "1" leads to 9 while the library
        // has variants 0 to 7, and "2" leads to "blue".
        level({.groups = {{"0", 3}, {"1", 3}, {"2", 3}}, .sawMaterials = {"0", "9", "blue"}});
        EXPECT_EQ(shownPart(0, "renk"), "L0.0.renk"); // colour "0" at creation
        saw()->index = c.index;
        saw()->TestereChange();
        // The second call fails in the same way, so the count of 1 below shows that the warning is
        // not repeated.
        saw()->TestereChange();
        EXPECT_EQ(shownPart(0, "renk"), "L0.0.renk");
        EXPECT_EQ(nameOf(bladeRenderer(*tierModel(0))->materials[0]), "L0.0.testere");
        EXPECT_EQ(warningsContaining(c.warning), 1);
    }
}

TEST_F(SawTest, TheBladeShrinksWithEveryCutAndTheSawStopsAtItsCapacity) {
    // Nine cuts leave 13 pieces standing, well above the few that bring on the sweep at the end of
    // a level.
    level({.groups = {{"0", 20}, {"1", 2}}, .capacity = 10});
    PlayerTrigger& s = *saw();
    unfreeze(s);
    std::vector<SceneObject*> pieces = childrenOf(group("0"));

    s.body()->setVelocity(Vec3(8, 0, 0));
    s.PieceTriggered(*pieces[0], false);
    EXPECT_TRUE(isCut(*pieces[0]));
    ASSERT_EQ(pieces[0]->transform().childCount(), 1); // its trail, made at the cut
    EXPECT_EQ(pieces[0]->transform().child(0)->object().name(), "Trail(Clone)");
    expectNear(s.body()->velocity(), Vec3(4, 0, 0)); // a correct cut halves the velocity
    run(0.1);
    EXPECT_NEAR(bladeScale(0), 146, 1e-3);

    for (int i = 1; i < 9; ++i)
        s.PieceTriggered(*pieces[static_cast<std::size_t>(i)], false);
    run(0.1);
    // Nine cuts so far: 151 - 9 * 5 = 106.
    EXPECT_NEAR(bladeScale(0), 106, 1e-3);
    EXPECT_TRUE(s.getComponent<Collider>()->enabled()); // not full yet

    // Gives the saw a speed again, so that the zero below comes from the stop and not from the
    // halvings before it.
    s.body()->setVelocity(Vec3(1, 1, 0));
    s.PieceTriggered(*pieces[9], false);
    // The tenth piece counts and still shrinks the blade, to 151 - 10 * 5 = 101 further down,
    // although it is not cut itself.
    EXPECT_EQ(s.piecesCut(), 10);
    EXPECT_FALSE(isCut(*pieces[9])); // the piece that fills the saw stays
    EXPECT_EQ(pieces[9]->transform().childCount(), 0);
    EXPECT_EQ(pieces[9]->tag(), "piece");
    EXPECT_FALSE(s.getComponent<Collider>()->enabled());
    expectNear(s.body()->velocity(), Vec3(0));
    EXPECT_TRUE(tierModel(0)->transform().find("vfx")->object().activeSelf());

    // Full: a piece of its colour right on it is no longer cut.
    pieces[10]->transform().setPosition(s.transform().position());
    // Has to be read before KillTestere runs, as the spin axis changes there.
    const Vec3 axisBefore = tierModel(0)->getComponent<Spin>()->axis;
    run(0.1); // KillTestere, 0.01 s later
    EXPECT_FALSE(isCut(*pieces[10]));
    EXPECT_EQ(s.piecesCut(), 10);
    EXPECT_NEAR(bladeScale(0), 101, 1e-3);
    EXPECT_EQ(haptics(static_cast<int>(HapticType::MediumImpact)), 1);
    EXPECT_NE(tierModel(0)->getComponent<Spin>()->axis, axisBefore);
    EXPECT_GT(world.scheduler().tweenCount(s.transform()), 0u); // the jump out
}

TEST_F(SawTest, ToleratedWrongPiecesAreCutWithoutSlowingTheSaw) {
    level({.groups = {{"0", 6}, {"1", 6}}, .capacity = 10, .tolerance = 2});
    PlayerTrigger& s = *saw();
    unfreeze(s);
    std::vector<SceneObject*> wrong = childrenOf(group("1"));
    s.body()->setVelocity(Vec3(6, 0, 0));
    for (int i = 0; i < 2; ++i) {
        // true marks a piece of another colour. Both are within the tolerance of 2, so they are
        // cut and count towards the capacity, but the velocity stays at 6 where a correct cut
        // would halve it to 3.
        s.PieceTriggered(*wrong[static_cast<std::size_t>(i)], true);
        EXPECT_TRUE(isCut(*wrong[static_cast<std::size_t>(i)])) << i;
    }
    expectNear(s.body()->velocity(), Vec3(6, 0, 0));
    EXPECT_EQ(s.piecesCut(), 2);

    s.PieceTriggered(*wrong[2], true); // beyond the tolerance: only the effect
    // The same piece again: a refused piece stays in place and can be touched more than once, and
    // each contact is counted.
    s.PieceTriggered(*wrong[2], true);
    EXPECT_FALSE(isCut(*wrong[2]));
    EXPECT_EQ(wrong[2]->transform().parent(), &group("1")->transform());
    EXPECT_EQ(s.piecesCut(), 2);
    // One effect per wrong contact, two tolerated and two refused.
    EXPECT_EQ(objectsShown("WrongVfx(Clone)"), 4);
    run(1.1);
    EXPECT_EQ(objectsShown("WrongVfx(Clone)"), 0);
    // Leaving, it reports every wrong contact, the tolerated ones among them.
    s.transform().setPosition(Vec3(0, -6, 0));
    // At y = -6 the saw is 16 units from the play area's centre at (0, 10), beyond the limit of
    // 15, so one frame is enough to remove it.
    world.frame(0.02);
    ASSERT_EQ(events("saw_gone").size(), 1u);
    EXPECT_EQ(events("saw_gone")[0].fields["cut"], 2);
    EXPECT_EQ(events("saw_gone")[0].fields["wrong"], 4);
}

TEST_F(SawTest, ACapacityBelowOneStopsAtTheFirstPieceAndSaysSo) {
    level({.groups = {{"0", 8}}, .capacity = 0});
    saw()->PieceTriggered(*childrenOf(group("0"))[0], false);
    EXPECT_FALSE(saw()->getComponent<Collider>()->enabled()); // full at once
    run(0.1);
    // The only counted piece takes the whole 50: 151 - 50 = 101.
    EXPECT_NEAR(bladeScale(0), 101, 1e-3); // as for a capacity of 1
    EXPECT_EQ(warningsContaining("a saw capacity of 0 is taken as 1"), 1);
}

struct SpeedUpCase {
    int colliders; // overlapping colliders that are not pieces
    Vec3 before, after;
};

TEST_F(SawTest, EveryColliderInReachThatIsNoPieceSpeedsTheSawUpOnce) {
    // Each speed-up multiplies the velocity by 1.05 and is held back once X is above 7 in size,
    // with either sign: 6.9 becomes 7.245 and stops there. The limit is not on the length: in the
    // first row the length is already 7.06 after two, yet the third still applies and X ends at 4
    // * 1.05 * 1.05 * 1.05 = 4.63.
    const SpeedUpCase cases[] = {
        {3, {4, 5, 0}, {4.63f, 5.79f, 0}},
        {3, {6.9f, 2, 0}, {7.245f, 2.1f, 0}}, // above 7 after the first, the others do nothing
        {0, {4, 5, 0}, {4.2f, 5.25f, 0}},     // nothing in reach: once
        {1, {-8, 1, 0}, {-8, 1, 0}},
    };
    for (const SpeedUpCase& c : cases) {
        SCOPED_TRACE(c.colliders);
        reset();
        // The default grid starts at y = -2, far below the saw at y = 7, so only the posts can be
        // in reach.
        build({});
        for (int i = 0; i < c.colliders; ++i) {
            SceneObject& post = make("Post" + std::to_string(i));
            post.transform().setPosition(Vec3(0.1f * static_cast<float>(i), 7, 0));
            // A solid box on top of the saw would push it and change the velocity being measured.
            post.addComponent<BoxCollider>()->setTrigger(true);
        }
        begin();
        PlayerTrigger& s = *saw();
        unfreeze(s);
        s.body()->setVelocity(c.before);
        // A second physics step would apply the rule again and compound the factor.
        world.frame(0.02); // the saw's scene start, then exactly one physics step
        expectNear(s.body()->velocity(), c.after, 0.005f);
    }
}

// The capacity decides the fate of the last even position: three cuts leave room at 4 or 10, but
// the third one fills a saw of 3.
struct SweepCase {
    int capacity;
    std::vector<bool> cut; // by list position; the others are hidden or stay
};

TEST_F(SawTest, TheSweepCutsEvenPositionsAndPaysForTheOddOnes) {
    const SweepCase cases[] = {
        {10, {true, false, true, false, true}},
        {4, {true, false, true, false, true}},
        {3, {true, false, true, false, false}}, // the third cut fills the saw: that piece stays
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.capacity);
        reset();
        level({.groups = {{"0", 3}, {"1", 2}}, .capacity = c.capacity});
        // Positions refer to this list, so it is taken before the sweep changes tags and hides
        // pieces.
        const std::vector<SceneObject*> list = world.findAllWithTag("piece");
        ASSERT_EQ(list.size(), 5u);
        // Compared as a difference, so a row does not depend on what the wallet starts with.
        const float before = wallet->money();
        saw()->KillAllPieces();
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(isCut(*list[i]), c.cut[i]) << i;
            // Positions 1 and 3 are hidden in each row; the piece that fills the saw stays visible
            // although it is not cut.
            EXPECT_EQ(list[i]->activeSelf(), i % 2 == 0) << i;
        }
        EXPECT_FLOAT_EQ(wallet->money() - before, 2);
    }
}

TEST_F(SawTest, ASawMadeWithFewerThanSixPiecesLeftWinsAtOnce) {
    level({.groups = {{"0", 3}, {"1", 2}}});
    click(overlay.start);
    // The Ref reads as empty once the saw is destroyed, which a plain pointer could not show.
    const Ref<SceneObject> sawObject = gm->currentSawObject();
    step(1); // the saw's scene start
    EXPECT_EQ(activePieces(), 0);
    EXPECT_FALSE(gm->gameRunning());
    EXPECT_FALSE(sawObject);
    EXPECT_TRUE(overlay.success->activeSelf());
    EXPECT_EQ(statusRaised("OnSuccess"), 1);
    // Of five pieces the sweep hides those at positions 1 and 3, and each pays 1.
    EXPECT_FLOAT_EQ(wallet->money(), 2);
}

TEST_F(SawTest, ASawFullWithSixPiecesLeftLeavesAndTheNextSawComes) {
    // Chosen for the boundary: the fourth contact fills the saw without a cut, so 9 - 3 = 6 pieces
    // remain, just too many for the sweep.
    level({.groups = {{"0", 9}}, .capacity = 4});
    click(overlay.start);
    const Ref<SceneObject> first = gm->currentSawObject();
    std::vector<SceneObject*> pieces = childrenOf(group("0"));
    for (int i = 0; i < 4; ++i)
        saw()->PieceTriggered(*pieces[static_cast<std::size_t>(i)], false);
    EXPECT_EQ(activePieces(), 6);
    run(6.0); // KillTestere, then the jump out of the play area
    EXPECT_FALSE(first);
    ASSERT_EQ(events("saw_gone").size(), 1u);
    // Includes the piece that filled the saw, so it is one more than the pieces that left the
    // field.
    EXPECT_EQ(events("saw_gone")[0].fields["cut"], 4);
    ASSERT_NE(saw(), nullptr);
    // The first saw of the level has its own event, hence two.
    EXPECT_EQ(events("next_saw").size(), 2u);
    EXPECT_TRUE(gm->gameRunning());
    EXPECT_EQ(statusRaised("OnSuccess"), 0);
    EXPECT_EQ(activePieces(), 6);
}

TEST_F(SawTest, LeavesAtFifteenUnitsFromThePlayAreaCentre) {
    // The centre is (0, 10). y = -4.9 is 14.9 away and stays inside; y = -5 and the point to the
    // side are exactly 15 away, which already counts as gone.
    const std::pair<Vec3, bool> cases[] = {{{0, -4.9f, 0}, false}, {{0, -5, 0}, true}, {{15, 10, 0}, true}};
    for (auto [at, gone] : cases) {
        SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
        reset();
        level();
        const Ref<SceneObject> sawObject = gm->currentSawObject();
        sawObject->transform().setPosition(at);
        world.frame(0.02);
        EXPECT_EQ(!sawObject, gone);
        EXPECT_EQ(events("saw_gone").size(), gone ? 1u : 0u);
        EXPECT_EQ(gm->currentSawObject().get() == nullptr, gone); // not running yet: no next saw
    }
}

TEST_F(SawTest, EightSecondsAfterItsFirstCutTheSawLeavesWithoutTheLock) {
    // One cut out of 10 keeps the saw far from full, so only the time limit can end it here.
    level({.groups = {{"0", 20}}, .capacity = 10});
    PlayerTrigger& s = *saw();
    const std::vector<SceneObject*> pieces = childrenOf(group("0"));
    s.PieceTriggered(*pieces[0], false);
    // 7.9 s and then 8.1 s after the cut lie on either side of the limit.
    run(7.9);
    EXPECT_TRUE(s.getComponent<Collider>()->enabled());
    run(0.2);
    EXPECT_FALSE(s.getComponent<Collider>()->enabled());
    EXPECT_TRUE(tierModel(0)->transform().find("vfx")->object().activeSelf());
    EXPECT_EQ(haptics(static_cast<int>(HapticType::MediumImpact)), 1);
    EXPECT_GT(world.scheduler().tweenCount(s.transform()), 0u);
    // Not locked: on its way out it still cuts a piece of its colour in reach.
    pieces[1]->transform().setPosition(s.transform().position());
    world.frame(0.02);
    EXPECT_TRUE(isCut(*pieces[1]));
    EXPECT_EQ(s.piecesCut(), 2);
}

TEST_F(SawTest, AThrownSawThatCutsNothingForEightSecondsLeaves) {
    // Only pieces of another colour beyond the tolerance: the saw rests among them and cuts nothing.
    level({.groups = {{"0", 1}, {"1", 20}}, .capacity = 10, .tolerance = 0});
    gm->setGameRunning(true);
    PlayerTrigger& s = *saw();
    // Makes the twenty pieces of "1" the wrong colour for this saw, and with a tolerance of 0 none
    // of them may be cut.
    s.index = "0";
    gm->ThrowTestere({0, 10, 0}); // straight up, away from every piece
    // Held still and without gravity after the throw, the saw stays inside the play area, so it
    // cannot leave by distance before the eight seconds are over.
    s.body()->setVelocity(Vec3(0));
    s.body()->setUseGravity(false);
    run(7.9);
    EXPECT_TRUE(s.getComponent<Collider>()->enabled());
    EXPECT_TRUE(events("saw_stuck").empty());
    run(0.2);
    EXPECT_EQ(events("saw_stuck").size(), 1u);
    EXPECT_FALSE(s.getComponent<Collider>()->enabled());
    EXPECT_GT(world.scheduler().tweenCount(s.transform()), 0u); // on its way out
}

TEST_F(SawTest, ASizeUpgradeWhileTheNewSawGrowsInStillTakes) {
    level();
    PlayerTrigger& s = *saw();
    world.frame(0.05); // the 0.2 s grow-in has begun
    gm->SetUpgrade(1, true);
    run(0.5);
    // 0.5 times the 1.1 of the upgrade is 0.55. If the grow-in still ran to its old target, it
    // would end at 0.5 and wipe the upgrade out.
    EXPECT_NEAR(s.transform().localScale().x, 0.5f * 1.1f, 1e-4);
}

TEST_F(SawTest, ADiamondBubbleLetsItsDiamondsOut) {
    level();
    SceneObject& holder = object("DiamondBubble");
    SceneObject& diamonds = object("Diamonds", &holder);
    std::vector<SceneObject*> inside;
    for (int i = 0; i < 3; ++i) {
        SceneObject& slot = object("Slot" + std::to_string(i), &diamonds);
        // The hidden objects are the children of the slots and not the slots themselves, so the
        // saw has to go one level deeper.
        inside.push_back(&object("Diamond", &slot));
        inside.back()->setActive(false);
    }
    // A sibling of the diamonds and not their parent, so they stay when the bubble is destroyed.
    SceneObject& bubble = object("Bubble", &holder);
    bubble.setTag("DiamondDisBubble");
    auto* volume = bubble.addComponent<SphereCollider>();
    volume->setTrigger(true);

    saw()->onTriggerEnter(*volume);
    for (SceneObject* d : inside)
        EXPECT_TRUE(d->activeSelf());
    EXPECT_TRUE(bubble.isDestroyed());
}

TEST_F(SawTest, AColourDoorSwitchesEverySawToItsColour) {
    level({.groups = {{"0", 4}, {"1", 4}, {"2", 4}}, .sawMaterials = {"4", "0", "6"}});
    SceneObject& door = object("ColourDoor");
    // The door carries a palette number and not a colour position: 6 stands at position 2 of the
    // list above, so saw and field are to switch to "2".
    door.addComponent<TransformDoorDiamonds>()->diamondIndex = 6;
    // The bubble hangs two levels below the object with the door component, yet touching it
    // removes the whole door.
    SceneObject& bubble = object("RenkBubble", &object("Bubbles", &door));
    bubble.setTag("RenkBubble");
    auto* volume = bubble.addComponent<BoxCollider>();
    volume->setTrigger(true);

    saw()->onTriggerEnter(*volume);
    EXPECT_EQ(gm->SuperIndex, 2);
    EXPECT_EQ(saw()->index, "2");
    EXPECT_EQ(shownPart(0, "renk"), "L0.6.renk");
    EXPECT_TRUE(door.isDestroyed());
    run(1.0);
    for (SceneObject* g : childrenOf(fieldObject))
        EXPECT_EQ(g->name(), "2");
    // The door's colour must hold for saws made later too, not only for the one that touched it.
    gm->TestereAdded();
    EXPECT_EQ(gm->nextIndex(), "2");
}

// What the saw bounced off, for the trace: a model of a wall or an object door, however deep
// below its door; a plain solid says nothing.
TEST_F(SawTest, ABounceOffADoorsModelNamesTheDoorAndItsLook) {
    struct Case {
        const char* door; // "wall", "object" or "" (no door)
        int depth;        // how far below the door the solid is
        // Door kind and look joined by a blank; an empty text means that no event is expected.
        const char* expected;
    };
    const Case cases[] = {{"wall", 1, "wall Wall03"}, {"object", 2, "object Pixel_Frog"}, {"", 1, ""}};
    level({.groups = {{"0", 4}}});
    for (const Case& c : cases) {
        SceneObject& door = object(std::string("Door") + c.door);
        // Wrapping one side in std::string compares the text; two plain pointers would compare
        // addresses.
        if (c.door == std::string("wall"))
            door.addComponent<TransformDoorManager>()->type = TransformDoorManager::TransformType::Wall03;
        else if (c.door == std::string("object"))
            door.addComponent<TransformDoorObjects>()->type = TransformDoorObjects::TransformType::Pixel_Frog;
        // Goes down one object per level of depth, and the collider is put on the last. A depth of
        // 2 shows that the search for the door does not stop at the direct parent.
        SceneObject* model = &door;
        for (int d = 0; d < c.depth; ++d)
            model = &object("Model", model);
        // The rows share one level without reset(), so events add up and only the growth is
        // compared.
        const std::size_t before = events("door_bounce").size();
        saw()->onCollisionStart(*model->addComponent<BoxCollider>());
        std::string met;
        for (const TraceEvent& e : events("door_bounce"))
            met = e.fields["door"].get<std::string>() + " " + e.fields["look"].get<std::string>();
        // *c.expected is the first character, which is zero and so false for an empty text.
        EXPECT_EQ(events("door_bounce").size() - before, *c.expected ? 1u : 0u) << c.door;
        if (*c.expected) {
            EXPECT_EQ(met, c.expected);
        }
    }
}

TEST_F(SawTest, TouchingTheFinishSweepsTheFieldAndWinsTheLevel) {
    build({.groups = {{"0", 4}, {"1", 4}}});
    // Made by hand and not as a group of the setup, because it needs a tag, a collider and a
    // hidden prize, all in place before begin().
    SceneObject& finish = make("Finish", fieldObject);
    finish.setTag("Finish");
    SceneObject& prize = make("Prize", &finish);
    prize.setActive(false);
    auto* solid = finish.addComponent<BoxCollider>();
    begin();
    click(overlay.start);
    const Ref<SceneObject> sawObject = gm->currentSawObject();

    saw()->onCollisionStart(*solid);
    EXPECT_TRUE(prize.activeSelf());
    // At the root the prize no longer depends on the finish object, which the sweep takes along.
    EXPECT_EQ(prize.transform().parent(), nullptr);
    EXPECT_NE(finish.tag(), "Finish");
    EXPECT_EQ(activePieces(), 0); // the finish object itself is swept with the pieces
    EXPECT_EQ(statusRaised("OnSuccess"), 1);
    EXPECT_FALSE(sawObject);
}

TEST_F(SawTest, AThrowIntoASmallFieldCutsOnlyTheSawsColour) {
    // A column of colour "0" under the spawn point, colour "1" below it and beside it.
    const auto place = [](int g, int j) {
        // Places the four pieces at y = 4.5, 3.4, 2.3 and 1.2, straight below the saw.
        if (g == 0) return Vec3(0, 4.5f - 1.1f * static_cast<float>(j), 0);
        const Vec3 others[] = {{0, -0.3f, 0}, {-2.5f, 3, 0}, {2.5f, 3, 0}, {2.5f, 1, 0}};
        return others[j];
    };
    // With four pieces of its colour the saw cannot reach a capacity of 20, and a tolerance of 0
    // refuses even the first wrong piece. Eight pieces in all are enough not to win the level as
    // the saw is made.
    level(
        {.groups = {{"0", 4}, {"1", 4}}, .capacity = 20, .tolerance = 0, .sawGravity = true, .place = place});
    run(0.3); // the saw has grown in
    click(overlay.start);
    gm->ThrowTestere(Vec3(0, 0, 0));
    run(3.0);

    // Goes through the registration, as a cut piece is no longer a child of its group.
    for (const Ref<SceneObject>& p : field->parcalar[0])
        EXPECT_TRUE(isCut(*p)) << p->transform().position().y;
    for (const Ref<SceneObject>& p : field->parcalar[1]) {
        EXPECT_EQ(p->tag(), "piece");
        EXPECT_EQ(p->transform().parent(), &group("1")->transform());
    }
    EXPECT_GE(events("throw").size(), 1u);
    EXPECT_EQ(events("throw")[0].fields["index"], "0");
}

} // namespace
} // namespace sf::test
