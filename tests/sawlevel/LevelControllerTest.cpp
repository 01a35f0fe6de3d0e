// The level controller: the next saw's colour, the upgrades, the throw and its gating,
// the saw's coming and going, success, the bubble counter, payments and the coin toss.
#include "sawlevel/SawLevelFixture.h"

#include "frame/Key.h"
#include "frame/UIManager.h"
#include "platform/scene/Fields.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace sf::test {
namespace {

// nextDrawIs() and presetNextColour() fix the two inputs of a colour draw, the random number and
// the colour held before it; nextIndex() then shows the outcome.
class LevelControllerTest : public SawLevelFixture {
protected:
    // Reseeds the run's generator so that its next draw in [0, total) is r.
    void nextDrawIs(int total, int r) {
        // The probe draws from a fresh seed, and the world's generator is then reseeded with that
        // seed, so its first draw repeats the probe's. Another draw in between would use it up, so
        // call this right before the draw under test.
        for (std::uint64_t seed = 1; seed < 100000; ++seed) {
            Random probe(seed);
            if (probe.range(0, total) == r) {
                world.random().reseed(seed);
                return;
            }
        }
        // FAIL() leaves only this helper; the calling test is marked as failed but runs on.
        FAIL() << "no seed draws " << r << " in [0, " << total << ")";
    }
    int throws() const { return static_cast<int>(events("throw").size()); }
    // Makes `colour` the next saw's colour as a colour door does, then lifts the door's override.
    void presetNextColour(int colour) {
        // A set SuperIndex stands in for the draw and -1 gives the choice back to it; nextIndex()
        // holds the preset colour until a later TestereAdded() changes it.
        gm->SuperIndex = colour;
        gm->TestereAdded();
        gm->SuperIndex = -1;
    }
    void tapToStart() { click(overlay.start); }
};

struct DrawCase {
    int first, second; // pieces left of colours "0" and "1"
    int r;
    const char* expected;
};

// The first position whose running total is at least r wins. With 3 and 1 pieces the totals are 3
// and 4, so r from 0 to 3 gives "0"; with 2 and 2 they are 2 and 4, so r = 3 passes the first and
// gives "1".
TEST_F(LevelControllerTest, DrawsTheNextColourFromTheRunningTotals) {
    // Ties go to the lower position, so a colour with no piece left can still be drawn.
    const DrawCase cases[] = {
        {3, 1, 0, "0"}, {3, 1, 1, "0"}, {3, 1, 2, "0"}, {3, 1, 3, "0"}, // r never reaches 4
        {0, 2, 0, "0"}, {0, 2, 1, "1"},                                 //
        {2, 2, 0, "0"}, {2, 2, 1, "0"}, {2, 2, 2, "0"}, {2, 2, 3, "1"}, //
        {0, 0, 0, "0"},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << "," << c.second << " r=" << c.r);
        reset();
        level({.groups = {{"0", c.first}, {"1", c.second}}});
        presetNextColour(9);
        nextDrawIs(c.first + c.second, c.r);
        gm->TestereAdded();
        EXPECT_EQ(gm->nextIndex(), c.expected);
    }
}

// Without the override, r from 0 to 3 would give "0" and 4 or 5 would give "1"; with it, all six
// draws must give "3".
TEST_F(LevelControllerTest, SuperIndexOverridesEveryDraw) {
    level({.groups = {{"0", 3}, {"1", 3}}});
    gm->SuperIndex = 3;
    for (int r = 0; r < 6; ++r) {
        nextDrawIs(6, r);
        gm->TestereAdded();
        EXPECT_EQ(gm->nextIndex(), "3");
    }
}

// Group "-1" does not count as a colour, even with 7 pieces in it.
TEST_F(LevelControllerTest, ADrawWithNoColourToGoToKeepsTheColour) {
    // No colour group at all, and a position beyond Indexxes.
    level({.groups = {{"-1", 7}}});
    presetNextColour(4);
    gm->TestereAdded();
    EXPECT_EQ(gm->nextIndex(), "4");
    EXPECT_EQ(warningsContaining("the piece field has no colour group"), 1);

    reset();
    // The totals are 0 and 5, so r = 2 selects position 1, but Indexxes has an entry for position
    // 0 only. The preset "4" stays and a warning is raised.
    level({.groups = {{"0", 0}, {"1", 5}}, .indexxes = {"0"}});
    presetNextColour(4);
    nextDrawIs(5, 2);
    gm->TestereAdded();
    EXPECT_EQ(gm->nextIndex(), "4");
    EXPECT_EQ(warningsContaining("Indexxes has no entry for colour position 1"), 1);
}

// The counters are stored before the level is built, so the zeros checked below come from scene
// start and not from an empty store.
TEST_F(LevelControllerTest, SceneStartResetsTheLevelUpgradesAndMakesTheFirstSaw) {
    world.store().setInt("upg0", 5);
    world.store().setInt("upg1", 7);
    world.store().setInt("upg2", 4);
    level({.capacity = 10, .tolerance = 2});
    EXPECT_EQ(world.store().getInt("upg0"), 0);
    EXPECT_EQ(world.store().getInt("upg1"), 0);
    EXPECT_EQ(world.store().getInt("upg2"), 4); // income is kept across levels
    EXPECT_FLOAT_EQ(gm->scaleIndex(), 1);
    EXPECT_FALSE(gm->gameRunning());

    ASSERT_NE(saw(), nullptr);
    EXPECT_EQ(saw()->object().name(), "Saw(Clone)");
    expectNear(saw()->transform().position(), Vec3(0, 7, 0));
    EXPECT_EQ(saw()->capacity(), 10);
    EXPECT_EQ(saw()->tolerance(), 2);
    EXPECT_EQ(saw()->index, "0");
    EXPECT_FLOAT_EQ(saw()->Speed, 200);
    // The saw needs this time to grow in. Its full size is half of scaleIndex(): 0.5 at 1, and
    // 1.25 at the upper limit of 2.5.
    run(0.3);
    expectNear(saw()->transform().localScale(), Vec3(0.5f));
    ASSERT_EQ(events("next_saw").size(), 1u);
    EXPECT_EQ(events("next_saw")[0].fields["index"], "0");
}

// Each purchase adds 0.1 up to the fifteenth: 1 + 15 x 0.1 = 2.5. The sixteenth still counts in
// the store and still adds 2 capacity and 1 tolerance, giving 10 + 32 = 42 and 2 + 16 = 18.
TEST_F(LevelControllerTest, SizeUpgradesStopGrowingTheSawAtTwoAndAHalf) {
    level({.capacity = 10, .tolerance = 2});
    run(0.3); // the saw has grown in
    for (int k = 1; k <= 16; ++k) {
        gm->SetUpgrade(1, true);
        EXPECT_NEAR(gm->scaleIndex(), static_cast<float>(std::min(k, 15)) * 0.1f + 1, 1e-5f) << k;
    }
    EXPECT_EQ(world.store().getInt("upg1"), 16);
    EXPECT_EQ(gm->MaxCorrectPieceCut, 10 + 2 * 16);
    EXPECT_EQ(gm->MaxInCorrectPieceCut, 2 + 16);
    EXPECT_EQ(saw()->capacity(), 42);
    EXPECT_EQ(saw()->tolerance(), 18);
    run(0.3);
    expectNear(saw()->transform().localScale(), Vec3(1.25f));
}

// Each capacity purchase adds 3 to the capacity and 1 to the tolerance, so three turn 10 and 2
// into 19 and 5. The saw made at scene start must take the new limits without being replaced.
TEST_F(LevelControllerTest, CapacityUpgradesReachTheWaitingSawAtOnce) {
    level({.capacity = 10, .tolerance = 2});
    for (int k = 0; k < 3; ++k)
        gm->SetUpgrade(0, true);
    EXPECT_EQ(gm->MaxCorrectPieceCut, 19);
    EXPECT_EQ(gm->MaxInCorrectPieceCut, 5);
    EXPECT_EQ(saw()->capacity(), 19);
    EXPECT_EQ(saw()->tolerance(), 5);
    // "upg0" is 3 now: the saw shows tier 1.
    EXPECT_FALSE(tierModel(0)->activeSelf());
    EXPECT_TRUE(tierModel(1)->activeSelf());

    gm->SetUpgrade(2, true); // income only
    EXPECT_EQ(world.store().getInt("upg2"), 1);
    EXPECT_EQ(gm->MaxCorrectPieceCut, 19);
    gm->SetUpgrade(0, false); // re-applies without buying
    EXPECT_EQ(world.store().getInt("upg0"), 3);
    EXPECT_EQ(gm->MaxCorrectPieceCut, 19);
}

// Buttons count from 1 and the store keys from 0. The first button adds 3 capacity and 1
// tolerance, the second 2 and 1, the third neither and the fourth tolerance only.
TEST_F(LevelControllerTest, ThePanelsFourButtonsBuyTheFourSawUpgrades) {
    struct Case {
        int button;
        const char* key;
        int capacity, tolerance; // of each new saw afterwards, from 10 and 2
    };
    const Case cases[] = {{1, "upg0", 13, 3}, {2, "upg1", 12, 3}, {3, "upg2", 10, 2}, {4, "upg3", 10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        reset();
        world.store().setInt("upg2", 0); // the income and the tolerance outlast a level
        world.store().setInt("upg3", 0);
        level({.capacity = 10, .tolerance = 2});
        LevelController& controller = *gm;
        controller.upgradeBought(c.button);
        for (const char* k : {"upg0", "upg1", "upg2", "upg3"})
            EXPECT_EQ(world.store().getInt(k), std::string(k) == c.key ? 1 : 0) << k;
        EXPECT_EQ(gm->MaxCorrectPieceCut, c.capacity);
        EXPECT_EQ(gm->MaxInCorrectPieceCut, c.tolerance);
    }
    // The tolerance bought lasts: the next level's saws start with it, the capacity resets.
    reset();
    world.store().setInt("upg3", 2);
    level({.capacity = 10, .tolerance = 2});
    EXPECT_EQ(gm->MaxInCorrectPieceCut, 4);
    EXPECT_EQ(static_cast<LevelController&>(*gm).upgradeButtons(), 0); // the panel's own count
}

// The first purchase goes from top - 1 to top; adding one more would overflow a signed int, so the
// second must leave the value as it is.
TEST_F(LevelControllerTest, AnUpgradeCounterAtTheIntsTopStaysThere) {
    const int top = std::numeric_limits<int>::max();
    level();
    world.store().setInt("upg2", top - 1); // the income level: kept across levels
    gm->SetUpgrade(2, true);
    EXPECT_EQ(world.store().getInt("upg2"), top);
    gm->SetUpgrade(2, true); // once more: no wrap to the bottom
    EXPECT_EQ(world.store().getInt("upg2"), top);
}

TEST_F(LevelControllerTest, ThrowsOnlyAWaitingSawOfARunningLevel) {
    level();
    PlayerTrigger* first = saw();
    // The Ref turns false once the saw is destroyed, which the check after the fall relies on; the
    // raw pointer `first` must not be used past that point.
    const Ref<SceneObject> firstObject = gm->currentSawObject();
    gm->ThrowTestere(Vec3(3, 0, 0)); // before the tap to start
    EXPECT_EQ(throws(), 0);
    EXPECT_FALSE(gm->sawFlying());

    tapToStart();
    EXPECT_TRUE(gm->gameRunning());
    gm->ThrowTestere(Vec3(3, 0, 0));
    EXPECT_TRUE(gm->sawFlying());
    EXPECT_EQ(first->body()->constraints() & (FreezePositionX | FreezePositionY), 0u);
    gm->ThrowTestere(Vec3(-3, 0, 0)); // still flying
    ASSERT_EQ(throws(), 1);
    const TraceEvent thrown = events("throw")[0];
    EXPECT_EQ(thrown.fields["x"], 3.0);
    EXPECT_EQ(thrown.fields["y"], 0.0);
    EXPECT_EQ(thrown.fields["index"], "0");

    // Out of the play area: the saw reports, goes, and the next one waits.
    first->transform().setPosition(Vec3(0, -6, 0));
    step(2);
    EXPECT_FALSE(firstObject);
    ASSERT_NE(saw(), nullptr);
    EXPECT_NE(gm->currentSawObject(), firstObject);
    EXPECT_FALSE(gm->sawFlying());
    EXPECT_EQ(events("next_saw").size(), 2u);
    gm->ThrowTestere(Vec3(-3, 0, 0));
    EXPECT_EQ(throws(), 2);
}

TEST_F(LevelControllerTest, SuccessEndsTheLevelAndNoFurtherSawIsMade) {
    level();
    tapToStart();
    SceneObject* current = gm->currentSawObject().get();
    gm->FinishedPiece();
    EXPECT_FALSE(gm->gameRunning());
    EXPECT_TRUE(current->isDestroyed());
    EXPECT_TRUE(overlay.success->activeSelf());
    EXPECT_EQ(statusRaised("OnSuccess"), 1);

    // The departure of a saw brings the next one while the level runs; after success it must not,
    // so "next_saw" stays at the one event from scene start.
    gm->OldTestereGone();
    EXPECT_EQ(saw(), nullptr);
    EXPECT_EQ(events("next_saw").size(), 1u);
}

struct BubbleCase {
    int bubbles;
    const char* shown;
    bool buttonShown;
};

TEST_F(LevelControllerTest, BubbleCounterAndNextLevelButton) {
    // The two-bubble case must stay last: the code after the loop goes on with its level and
    // retags both bubbles.
    const BubbleCase atStart[] = {{0, "0", true}, {2, "2", false}};
    for (const BubbleCase& c : atStart) {
        SCOPED_TRACE(c.bubbles);
        reset();
        level({.bubbles = c.bubbles});
        EXPECT_EQ(counter->text, c.shown);
        EXPECT_EQ(nextButton->activeSelf(), c.buttonShown);
        EXPECT_EQ(counter->object().activeSelf(), !c.buttonShown);
    }
    // Callers retag a bubble before they tell the controller.
    bubbles[0]->setTag("Untagged");
    gm->BaloncukGoes();
    EXPECT_EQ(counter->text, "1");
    EXPECT_FALSE(nextButton->activeSelf());
    bubbles[1]->setTag("Untagged");
    gm->BaloncukGoes();
    EXPECT_TRUE(nextButton->activeSelf());
    EXPECT_FALSE(counter->object().activeSelf());
}

// The gain is count x (income + 1): 3 x 3 = 9 and 2 x 4 = 8. A count of zero or below pays
// nothing, even with an income level of 5.
struct PayCase {
    int income;
    int count;
    float gain;
};

TEST_F(LevelControllerTest, PaysOneWalletPaymentPerUnit) {
    const PayCase cases[] = {{0, 1, 1}, {2, 3, 9}, {3, 2, 8}, {0, 0, 0}, {5, -1, 0}};
    for (const PayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "upg2 " << c.income << ", count " << c.count);
        reset();
        world.store().setInt("upg2", c.income);
        level();
        const float before = wallet->money();
        gm->MoneyEarn(c.count);
        EXPECT_FLOAT_EQ(wallet->money() - before, c.gain);
        EXPECT_FLOAT_EQ(world.store().getFloat(Key::Money), wallet->money());
    }
}

TEST_F(LevelControllerTest, TheWalletStartsWithTheControllersFirstMoney) {
    // build() and begin() are called apart so that FirstMoney is set before the scene starts.
    build({});
    gm->FirstMoney = 100;
    begin();
    EXPECT_EQ(gm->firstMoney(), 100);
    EXPECT_FLOAT_EQ(wallet->money(), 100);
    EXPECT_FLOAT_EQ(world.store().getFloat(Key::Money), 100);
}

TEST_F(LevelControllerTest, ACoinTossedByASceneBindingJumpsAndThenFalls) {
    level();
    SceneObject& coinObject = object("Coin");
    ASSERT_TRUE(callMethod(*gm, "CoinAdded", &coinObject));
    EXPECT_EQ(gm->coinsTossed(), 1);
    run(0.5);
    EXPECT_EQ(coinObject.getComponent<RigidBody>(), nullptr);
    // The coin gets its body only when the jump ends, so the body's arrival marks that moment; the
    // limit of 3 s ends the loop if it never comes.
    while (!coinObject.getComponent<RigidBody>() && world.time() < 3)
        step(1);
    ASSERT_NE(coinObject.getComponent<RigidBody>(), nullptr);
    const Vec3 landed = coinObject.transform().position();
    EXPECT_LE(std::abs(landed.x), 3.0f);
    EXPECT_NEAR(landed.y, 4, 1e-4);
    EXPECT_NEAR(landed.z, -7.5, 1e-4);
    EXPECT_TRUE(hasMethod(*gm, "Successs", false));
}

} // namespace
} // namespace sf::test
