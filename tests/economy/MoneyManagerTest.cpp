/*
 * Follows the wallet from the amount it starts with, through changes that are stored and shown, to
 * coins that fly out of a pool and credit on landing. A typical test puts values in the settings
 * store, loads a scene so that the wallet reads them, clears the trace and then acts, so that
 * moneyWrites() and warnings() tell only what came after. The store outlives a scene, so a second
 * load in the same test plays the next level. Coins move with the frames, so those tests step or
 * run the world before they check.
 */
#include "economy/EconomyFixture.h"
#include "economy/WalletHud.h"

#include "frame/UIManager.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace sf::test {
namespace {

// The tolerance for whatever a test can notice only once a frame, at 60 frames a second.
constexpr double kFrame = 1.0 / 60.0;
// Absorbs the rounding of a clock that is summed up from frame times.
constexpr double kEps = 1e-6;

class MoneyManagerTest : public EconomyFixture {
protected:
    // The coins made so far, resting or in flight.
    std::size_t coinsUnderTheWallet() const {
        // Counts children by name instead of asking pool(): right after a load pool() reports 600
        // coins, while just 60 exist under the wallet.
        std::size_t n = 0;
        for (Transform* c : wallet->transform().children())
            n += c->object().name() == "Coin(Clone)";
        return n;
    }
};

// One way for a scene to begin. The value found in the store afterwards and whether creation wrote
// it are separate fields, because a sound stored amount is present without having been written
// again.
struct StartCase {
    const char* name;
    std::optional<float> stored;
    bool controller;
    float money;                    // after creation
    std::optional<float> storedNow; // under "Money" after creation; none = absent
    bool writesAtCreation;
    const char* label;
    bool warns;
};

class MoneyManagerStartTest : public EconomyFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MoneyManagerStartTest, StartingAmountComesFromTheStoreOrOnFirstRunFromTheController) {
    const StartCase& c = GetParam();
    if (c.stored) world.store().setFloat(Key::Money, *c.stored);
    // Drops the test's own write, so that moneyWrites() counts what creation wrote.
    world.trace().clearRecorded();
    load({.controller = c.controller, .firstMoney = 100});

    EXPECT_FLOAT_EQ(wallet->money(), c.money);
    // Asks for the key itself, since a value of 0 alone would not show whether anything was
    // stored.
    EXPECT_EQ(world.store().hasKey(Key::Money), c.storedNow.has_value());
    if (c.storedNow) {
        EXPECT_FLOAT_EQ(stored(), *c.storedNow);
    }
    EXPECT_EQ(moneyWrites().size(), c.writesAtCreation ? 1u : 0u);
    EXPECT_EQ(moneyLabel->text, c.label);
    EXPECT_EQ(!warnings().empty(), c.warns);

    // "upg2" is not set, so the income is 0 and this change leaves the amount as it is while still
    // writing and showing it: 100 stays 100, and the label goes from "scene text" to "100".
    wallet->IncreaseMoneyAndWrite(0); // the first change shows the amount
    EXPECT_EQ(moneyLabel->text, formatMoney(c.money, "F0"));
    EXPECT_FLOAT_EQ(stored(), c.money);
}

// Without a controller an absent amount stays absent, but a damaged one is replaced by 0 and
// written, with a warning. With a controller both end at the start money of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyManagerStartTest,
    ::testing::Values(
        StartCase{"StoredAmount", 12.6f, true, 12.6f, 12.6f, false, "13", false},
        StartCase{"FirstRun", std::nullopt, true, 100, 100.0f, true, "scene text", false},
        // The key stays absent, so that the first level controller still grants its start money.
        StartCase{"FirstRunWithoutLevelController", std::nullopt, false, 0, std::nullopt, false, "scene text",
                  false},
        StartCase{"DamagedAmount", std::numeric_limits<float>::quiet_NaN(), true, 100, 100.0f, true,
                  "scene text", true},
        StartCase{"DamagedAmountWithoutLevelController", std::numeric_limits<float>::infinity(), false, 0,
                  0.0f, true, "scene text", true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The overlay's wallet line shows the stored amount from the first frame, even on a first run
// where the wallet leaves its label alone; the end panels' line counts what the scene earned:
// every rise, no spending taken off.
TEST_F(MoneyManagerTest, TheHudShowsTheAmountFromTheFirstFrameAndCountsWhatTheSceneEarned) {
    load({.controller = true, .firstMoney = 100});
    ASSERT_EQ(moneyLabel->text, "scene text");
    SceneObject& earned = object("Earned");
    earned.addComponent<Text>();
    // Added to a wallet that is already running, so it takes the next step for the labels to be
    // filled.
    WalletHud* hud = wallet->object().addComponent<WalletHud>();
    hud->earnedLabels = {Ref<SceneObject>(&earned)};
    hud->earnedFormat = "earned {money}";
    step();
    EXPECT_EQ(moneyLabel->text, "100");
    EXPECT_EQ(earned.getComponent<Text>()->text, "earned 0");
    // The rises sum to 30.4 + 5 = 35.4, and the spending of 50 leaves that sum alone. The label
    // rounds it, so 30.4 reads 30 and 35.4 reads 35.
    for (auto [change, says] : {std::pair{30.4f, "earned 30"}, {-50.0f, "earned 30"}, {5.0f, "earned 35"}}) {
        wallet->IncreaseMoneyAndWrite(change);
        step();
        EXPECT_EQ(earned.getComponent<Text>()->text, says) << change;
    }
    EXPECT_NEAR(hud->earned(), 35.4f, 1e-4f);
}

TEST_F(MoneyManagerTest, AnIntAmountIsKeptAndANegativeOneBecomesZeroEachSaidOnceAndMended) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> store;
        float money;
        std::vector<std::string> says;
    };
    // A wrong type and a negative sign are separate findings. The int 250 is still usable and
    // gives one warning; the int -5 has both troubles and gives two, the type first.
    const std::vector<Case> cases = {
        {"an int",
         [](SettingsStore& s) { s.setInt(Key::Money, 250); },
         250,
         {"the setting \"Money\" holds the int 250 where a float is expected; read as 250"}},
        {"a negative float",
         [](SettingsStore& s) { s.setFloat(Key::Money, -1e30f); },
         0,
         {"the amount stored under \"Money\" is negative (-1e+30); it is set to 0"}},
        {"a negative int",
         [](SettingsStore& s) { s.setInt(Key::Money, -5); },
         0,
         {"the setting \"Money\" holds the int -5 where a float is expected; read as -5",
          "the amount stored under \"Money\" is negative (-5); it is set to 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store(world.store());
        world.trace().clearRecorded();
        load({.firstMoney = 100});
        EXPECT_EQ(wallet->money(), c.money);
        // There is one write even where the amount stays 250, because the int has to be replaced
        // by a float.
        EXPECT_EQ(moneyWrites(), (std::vector<float>{c.money}));
        const StoredValue<float> now = world.store().readFloat(Key::Money);
        EXPECT_EQ(now.value, c.money);
        EXPECT_EQ(now.problem, "");
        std::vector<std::string> says;
        // Cuts off everything up to and including the 14 characters of "MoneyManager: ", so that
        // just the message is compared.
        for (const std::string& w : warnings())
            says.push_back(w.substr(w.find("MoneyManager: ") + 14));
        EXPECT_EQ(says, c.says);
        world.trace().clearRecorded();
        load({.firstMoney = 100}); // mended: the next scene reads it without a word
        EXPECT_EQ(wallet->money(), c.money);
        EXPECT_TRUE(warnings().empty());
    }
}

TEST_F(MoneyManagerTest, EveryChangeAddsTheIncomeLevelGainsAndSpendingsAlike) {
    world.store().setFloat(Key::Money, 100);
    world.store().setInt("upg2", 2);
    load();
    world.trace().clearRecorded();
    // The income of 2 is added once per call, so three calls of 1 give 3 * (1 + 2) = 9 and the
    // amount goes from 100 to 109. The purchase then changes it by -50 + 2, to 61.
    for (int unit = 0; unit < 3; ++unit)
        wallet->IncreaseMoneyAndWrite(1); // MoneyEarn(3)
    EXPECT_FLOAT_EQ(wallet->money(), 109);
    EXPECT_FLOAT_EQ(stored(), 109);
    wallet->IncreaseMoneyAndWrite(-50); // a purchase of 50
    EXPECT_FLOAT_EQ(wallet->money(), 61);
    EXPECT_FLOAT_EQ(stored(), 61);
    EXPECT_EQ(moneyLabel->text, "61");
    EXPECT_EQ(moneyWrites(), (std::vector<float>{103, 106, 109, 61}));
}

TEST_F(MoneyManagerTest, ANonFiniteChangeIsRefusedAndTheStoredAmountStaysSound) {
    struct Case {
        const char* name;
        float start;
        float adding;
    };
    // In the last case both numbers are finite and only their sum is infinite, so testing the
    // argument alone would let it through.
    const Case cases[] = {
        {"not a number", 50, std::numeric_limits<float>::quiet_NaN()},
        {"plus infinity", 50, std::numeric_limits<float>::infinity()},
        {"minus infinity", 50, -std::numeric_limits<float>::infinity()},
        {"overflow", FLT_MAX, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.store().setFloat(Key::Money, c.start);
        load();
        world.trace().clearRecorded();
        wallet->IncreaseMoneyAndWrite(c.adding);
        EXPECT_EQ(wallet->money(), c.start);
        EXPECT_EQ(stored(), c.start);
        EXPECT_TRUE(moneyWrites().empty());
        ASSERT_EQ(warnings().size(), 1u);
        EXPECT_NE(warnings()[0].find("not a finite number"), std::string::npos) << warnings()[0];
        // For FLT_MAX the expected result is FLT_MAX again, since 1 is far smaller than the gap
        // between neighbouring floats there.
        wallet->IncreaseMoneyAndWrite(-1); // the wallet still works
        EXPECT_EQ(wallet->money(), c.start - 1);
    }
}

TEST_F(MoneyManagerTest, CreatingNoCoinFliesAndCreditsNothing) {
    world.store().setFloat(Key::Money, 10);
    load();
    world.trace().clearRecorded();
    wallet->CreateMoney(0, true);
    wallet->CreateMoney(0, true, Vec3(1, 2, 3));
    // Two seconds outlast a coin's flight of one, so a coin sent by mistake would have landed and
    // credited by now.
    run(2);
    EXPECT_EQ(wallet->pool().size(), 600u);
    EXPECT_FLOAT_EQ(wallet->money(), 10);
    EXPECT_TRUE(moneyWrites().empty());
}

// Also the scene without an upgrade panel: the coins land and credit all the same.
TEST_F(MoneyManagerTest, CoinsLeaveFiveHundredthsApartLandASecondLaterAndCreditFivePlusIncome) {
    world.store().setInt("upg2", 2);
    load();
    ASSERT_EQ(panel, nullptr);
    const double t0 = world.time();
    // Coins are taken from the front of the pool, so these three are the ones about to fly. They
    // are noted first because a coin leaves the pool when it takes off.
    const std::vector<Ref<SceneObject>> flown(wallet->pool().begin(), wallet->pool().begin() + 3);
    wallet->CreateMoney(3, false);

    std::vector<double> starts, lands;
    std::vector<float> credits;
    std::size_t pool = wallet->pool().size();
    float money = wallet->money();
    // A shrinking pool marks a take-off and a changed amount marks a landing. The last coin leaves
    // at about 0.1 s and the first returns at about 1 s, so a return cannot hide a take-off. 1.5 s
    // is enough for the third to land.
    while (world.time() < t0 + 1.5) {
        step();
        // Adds one entry per coin gone, so two coins leaving in the same frame would both be
        // counted.
        for (; pool > wallet->pool().size(); --pool)
            starts.push_back(world.time() - t0);
        // Landings are 0.05 s apart, about three frames, so one frame sees one credit at most.
        if (wallet->money() != money) {
            lands.push_back(world.time() - t0);
            credits.push_back(wallet->money() - money);
            money = wallet->money();
        }
        pool = wallet->pool().size();
    }
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(lands.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(starts[i], 0.05 * static_cast<double>(i) - kEps); // the first waits for the next frame
        EXPECT_LE(starts[i], 0.05 * static_cast<double>(i) + kFrame + kEps);
        EXPECT_NEAR(lands[i] - starts[i], 1.0, kFrame + kEps);
        EXPECT_FLOAT_EQ(credits[i], 7);
        // Landed on the money icon, back in the pool and hidden.
        EXPECT_FALSE(flown[i]->activeSelf());
        EXPECT_EQ(flown[i]->transform().position(), kMoneyIconPixels);
    }
    // Three coins at 5 plus the income of 2 make 21, starting from nothing.
    EXPECT_FLOAT_EQ(stored(), 21);
}

TEST_F(MoneyManagerTest, ACoinStartsAtTheScreenPointOfItsWorldPositionOrAtTheScreenCentre) {
    struct Case {
        const char* name;
        bool camera;
        std::optional<Vec3> world;
        int width, height;
    };
    // The centre is found by integer division: 1081 by 1921 gives (540, 960), the same as 1080 by
    // 1920.
    const Case cases[] = {
        {"world position", true, Vec3(2, 3, 5), 1080, 1920},
        {"screen centre", true, std::nullopt, 1080, 1920},
        {"odd screen rounds down", true, std::nullopt, 1081, 1921},
        {"no camera: the screen centre", false, Vec3(2, 3, 5), 1080, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the load, so a warning counts whether it comes at scene start or with the
        // coin.
        world.trace().clearRecorded();
        world.setScreenSize(c.width, c.height);
        load({.camera = c.camera});
        // Has to be taken before the coin is ordered, because the front of the pool is another
        // coin after take-off.
        Ref<SceneObject> coin = wallet->pool().front();
        if (c.world)
            wallet->CreateMoney(1, false, *c.world);
        else
            wallet->CreateMoney(1, false);
        // A frame of no length lets the waiting coin start while no flight time passes.
        world.frame(0); // the coin takes off, and its tween has not moved it yet
        ASSERT_TRUE(coin->activeSelf());
        const Vec3 expected =
            c.world && c.camera ? camera->worldToScreenPoint(*c.world) : Vec3(c.width / 2, c.height / 2, 0);
        EXPECT_EQ(coin->transform().position(), expected);
        EXPECT_EQ(!warnings().empty(), !c.camera);
    }
}

TEST_F(MoneyManagerTest, SavingImmediatelyStoresTheAmountBeforeAndAfterTheCoinsCredit) {
    struct Case {
        bool save;
        std::vector<float> writes;
    };
    // One coin with an income of 1 turns 40 into 40 + 5 + 1 = 46. With saving on, the 40 is
    // written as soon as the coin is ordered; the 46 follows on landing in both cases.
    const Case cases[] = {{true, {40, 46}}, {false, {46}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        world.store().setFloat(Key::Money, 40);
        world.store().setInt("upg2", 1);
        load();
        world.trace().clearRecorded();
        wallet->CreateMoney(1, c.save, Vec3(0, 0, 0));
        run(1.2);
        EXPECT_EQ(moneyWrites(), c.writes);
    }
}

TEST_F(MoneyManagerTest, ThePoolGrowsOverTheFirstFramesAndIsWholeForTheFirstCoin) {
    load();
    EXPECT_EQ(coinsUnderTheWallet(), 60u); // one frame after the load: a slice, not all 600
    // At 60 coins a frame the pool needs ten frames, and 0.2 s is twelve.
    run(0.2);
    EXPECT_EQ(coinsUnderTheWallet(), 600u);
    // A fresh scene, so the coin is ordered while the pool is still growing. The 599 left are the
    // full 600 less the one in flight.
    load();
    wallet->CreateMoney(1, false);
    step(); // the first coin takes off from the whole pool
    EXPECT_EQ(wallet->pool().size(), 599u);
    run(1.2);
    EXPECT_EQ(wallet->pool().size(), 600u);
}

TEST_F(MoneyManagerTest, ThePoolHandsOutCoinsFirstInFirstOutAndSkipsACoinWhenEmpty) {
    load();
    ASSERT_EQ(wallet->pool().size(), 600u);
    for (const Ref<SceneObject>& coin : wallet->pool()) {
        ASSERT_TRUE(coin);
        EXPECT_FALSE(coin->activeSelf());
        EXPECT_EQ(coin->name(), "Coin(Clone)");
        EXPECT_EQ(coin->transform().parent(), &wallet->transform());
    }
    // Refs to both are kept to follow the order: after one flight the used coin is at the back and
    // its neighbour at the front.
    const Ref<SceneObject> first = wallet->pool()[0], second = wallet->pool()[1];
    wallet->CreateMoney(1, false);
    run(1.2);
    EXPECT_EQ(wallet->pool().back(), first);
    EXPECT_EQ(wallet->pool().front(), second);

    world.trace().clearRecorded();
    // The orders are separate because a single order for 601 coins would space them 0.05 s apart,
    // about 30 s in all, and early coins would be back long before the last one left. This way the
    // pool really runs dry.
    for (int i = 0; i < 601; ++i)
        wallet->CreateMoney(1, false); // all due in the same frame
    step();
    EXPECT_TRUE(wallet->pool().empty());
    run(1.2);
    EXPECT_EQ(wallet->pool().size(), 600u);
    // The leading 5 is the credit of the single coin flown before.
    EXPECT_FLOAT_EQ(wallet->money(), 5 + 600 * 5); // the 601st coin neither flew nor credited
    EXPECT_EQ(moneyWrites().size(), 600u);
}

TEST_F(MoneyManagerTest, SuccessSavesTheAmountForAsLongAsTheWalletLives) {
    world.store().setFloat(Key::Money, 33);
    load();
    world.trace().clearRecorded();
    // The handlers run inside raise(), so the write can be checked without a step.
    UIManager::OnSuccess.raise();
    EXPECT_EQ(moneyWrites(), std::vector<float>{33});

    world.store().setFloat(Key::Money, 1);
    load({.controller = false});
    world.trace().clearRecorded();
    // Brings the amount to 1 + 1 = 2, which the first scene's 33 could not be mistaken for. If the
    // first wallet still listened, a second write would show up below.
    wallet->IncreaseMoneyAndWrite(1); // only this scene's wallet may answer, and once
    world.trace().clearRecorded();
    UIManager::OnSuccess.raise();
    EXPECT_EQ(moneyWrites(), std::vector<float>{2});
}

TEST_F(MoneyManagerTest, AWalletWithoutCoinTemplateOrIconWarnsAndKeepsWorking) {
    load({.coinTemplate = false});
    EXPECT_TRUE(wallet->pool().empty());
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("moneyObject"), std::string::npos) << warnings()[0];
    // With nothing to clone the pool stays empty, so both coins are skipped and credit nothing.
    wallet->CreateMoney(2, false);
    run(1.5);
    EXPECT_FLOAT_EQ(wallet->money(), 0);

    world.trace().clearRecorded();
    load({.moneyIcon = false});
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("moneyTargetInUI"), std::string::npos) << warnings()[0];
    // A missing icon costs the coin its target but not its credit: 5 arrives after the usual
    // flight.
    wallet->CreateMoney(1, false);
    run(1.2);
    EXPECT_FLOAT_EQ(wallet->money(), 5);
}

} // namespace
} // namespace sf::test
