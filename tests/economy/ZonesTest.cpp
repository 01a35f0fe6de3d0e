// The purchase and upgrade zones of the idle hub: one payment, upgrades and instalments, and
// what each keeps in the store across a reload.
#include "economy/ZoneFixture.h"

#include "economy/MoneyFormat.h"

namespace sf::test {
namespace {

class ZonesTest : public ZoneFixture {};

// One wallet tried against the fixed price of 250; bought tells which branch of the test is
// checked.
struct OnePaymentCase {
    const char* name;
    float wallet;
    bool bought;
};

// Takes the fixture's scene and adds GetParam. Each case runs on a fixture object of its own, so
// the first purchase is not there for the second.
class OnePaymentTest : public ZoneFixture, public ::testing::WithParamInterface<OnePaymentCase> {};

TEST_P(OnePaymentTest, PaysTheWholePriceOrShowsTheNoticeForASecond) {
    const OnePaymentCase& c = GetParam();
    // The amount goes to the store and not to a live wallet, so it has to be set before load
    // builds the MoneyManager that takes it up.
    setMoney(c.wallet);
    load({{.kind = ZoneSpec::Area, .name = "Garden", .price = 250}});
    EXPECT_EQ(priceLabel("Garden"), "250$");
    // This reference belongs to the scene just loaded. The load in the bought branch builds the
    // zone anew, so the checks after it look the objects up again by name.
    auto& area = zone<BuyNewArea>("Garden");
    area.UnlockNewArea();
    area.UnlockNewArea(); // ignored while the attempt runs
    // 1.2 s outlasts both the fill of a purchase and the one-second notice, so either outcome has
    // settled before it is checked.
    run(1.2);
    const auto paid = events("zone_paid"), refused = events("zone_refused");
    if (c.bought) {
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].fields["zone"], "Garden");
        EXPECT_EQ(paid[0].fields["price"], 250.0);
        EXPECT_FLOAT_EQ(money(), 0);
        EXPECT_EQ(buyer->bursts, 1);
        EXPECT_EQ(haptics(), std::vector<int>{1});
        // Comparing the whole list pins the count as well as the value: the ignored second call
        // must not store the purchase again.
        EXPECT_EQ(writes("IsBoughtGarden"), std::vector<std::string>{"int 1"});
        EXPECT_TRUE(child("Garden", "NewArea")->activeSelf());
        EXPECT_FALSE(child("Garden", "Canvas")->activeSelf());
        EXPECT_FALSE(world.find("Garden")->getComponent<BoxCollider>()->enabled());
        load({{.kind = ZoneSpec::Area, .name = "Garden", .price = 250}}); // restored as bought
        EXPECT_TRUE(child("Garden", "NewArea")->activeSelf());
        EXPECT_FALSE(child("Garden", "Canvas")->activeSelf());
    } else {
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_TRUE(paid.empty());
        EXPECT_FLOAT_EQ(money(), c.wallet);
        EXPECT_EQ(buyer->bursts, 0);
        EXPECT_EQ(haptics(), std::vector<int>{3});
        EXPECT_FALSE(canvasPart("Garden", "NotEnough")->activeSelf()); // shown for a second only
        // The attempt has to be over, or the zone would ignore the next try.
        EXPECT_FALSE(area.isOpenProcess);
        EXPECT_FALSE(child("Garden", "NewArea")->activeSelf());
        EXPECT_TRUE(writes("IsBoughtGarden").empty());
    }
}

// The two sides of the border: 250 - 250 leaves 0 and still buys, while 249.5 is refused although
// it would round to 250. The lambda's result becomes part of the test's name, so case names must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, OnePaymentTest,
                         ::testing::Values(OnePaymentCase{"ExactPrice", 250, true},
                                           OnePaymentCase{"HalfShort", 249.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal is logged inside the call, so the counts can be read without a step. At 0.9 s the
// notice is still up and a call adds nothing; at 1.1 s the second is over and the next call is
// refused afresh.
TEST_F(ZonesTest, TheNoticeIsUpForOneSecondAndTheZoneCanBeTriedAgain) {
    setMoney(10);
    load({{.kind = ZoneSpec::Area, .name = "Garden", .price = 250}});
    auto& area = zone<BuyNewArea>("Garden");
    area.UnlockNewArea();
    run(0.9);
    EXPECT_TRUE(canvasPart("Garden", "NotEnough")->activeSelf());
    area.UnlockNewArea();
    EXPECT_EQ(events("zone_refused").size(), 1u);
    run(0.2);
    area.UnlockNewArea();
    EXPECT_EQ(events("zone_refused").size(), 2u);
}

TEST_F(ZonesTest, TheSpeedZoneRisesByHalfItsPriceAndTheSpeedComesBackAfterAReload) {
    setMoney(10000);
    const std::vector<ZoneSpec> scene = {{.kind = ZoneSpec::Upgrade, .name = "Speed", .price = 100}};
    load(scene);
    std::vector<float> prices = {zone<UpgradeArea>("Speed").needMoneyCount};
    // Each purchase needs its fill finished before the next one, hence 1.2 s per round; a call
    // during the fill would be lost and the price list would come out short.
    for (int i = 0; i < 4; ++i) {
        zone<UpgradeArea>("Speed").SetMoneyToUpgradeArea();
        run(1.2);
        prices.push_back(zone<UpgradeArea>("Speed").needMoneyCount);
    }
    // The fraction is dropped at every step and not just at the end: 225 * 1.5 = 337.5 gives 337,
    // and 337 * 1.5 = 505.5 gives 505. Growing 100 by half four times without dropping would give
    // 506.25.
    EXPECT_EQ(prices, (std::vector<float>{100, 150, 225, 337, 505}));
    EXPECT_EQ(zone<UpgradeArea>("Speed").level, 5);
    EXPECT_EQ(priceLabel("Speed"), "505$");
    EXPECT_FLOAT_EQ(walker->movSpeed, kDesignerSpeed + 4);
    EXPECT_FLOAT_EQ(money(), 10000 - 100 - 150 - 225 - 337);
    EXPECT_FLOAT_EQ(fill("Speed"), 0);
    EXPECT_EQ(writes("LevelSpeed").back(), "int 5");
    EXPECT_EQ(writes("NeedMoneyCountSpeed").back(), "float 505.0");

    // The scene still says 100, so a price of 505 after this load can only come from the store.
    load(scene);
    EXPECT_EQ(zone<UpgradeArea>("Speed").level, 5);
    EXPECT_FLOAT_EQ(zone<UpgradeArea>("Speed").needMoneyCount, 505);
    EXPECT_EQ(priceLabel("Speed"), "505$");
    // The reload made a new walker at the designer's speed of 7, so 11 shows that the four levels
    // above the first were added once and not on top of an earlier boost.
    EXPECT_FLOAT_EQ(walker->movSpeed, kDesignerSpeed + 4);
}

TEST_F(ZonesTest, AnUpgradeZoneNotTaggedForSpeedLeavesTheSpeedAlone) {
    setMoney(1000);
    // The tag has to be spelled out: the fixture gives an upgrade zone with an empty tag the speed
    // tag.
    load({{.kind = ZoneSpec::Upgrade, .name = "Income", .price = 100, .tag = "Untagged"}});
    zone<UpgradeArea>("Income").SetMoneyToUpgradeArea();
    run(1.2);
    EXPECT_EQ(zone<UpgradeArea>("Income").level, 2);
    EXPECT_FLOAT_EQ(walker->movSpeed, kDesignerSpeed);
}

// Instalments: the test stands the player in the zone every physics step, as contacts would.
class InstalmentTest : public ZoneFixture {
protected:
    // Steps the world and then reports the contact by hand, because the fixture puts the zones 20
    // units away from the player. The 1e-9 keeps rounding in the summed time from adding one step
    // too many.
    void stand(const std::string& name, double seconds) {
        const double end = world.time() + seconds - 1e-9;
        while (world.time() < end) {
            step();
            zone<BuyNewThing>(name).onTriggerStay(*playerCollider);
        }
    }
    // What each instalment took, in order, since the trace was last cleared. Instalments of 0 are
    // listed too, so the size counts payments made and not money moved.
    std::vector<double> pays() const {
        std::vector<double> out;
        for (auto& e : events("zone_instalment"))
            out.push_back(e.fields["pay"].get<double>());
        return out;
    }
};

TEST_F(InstalmentTest, ACostOf100TakesTwentyStepsOf5AndOpensAfterTwoSeconds) {
    setMoney(1000);
    load({{.kind = ZoneSpec::Thing, .name = "Shop", .price = 100}});
    EXPECT_EQ(priceLabel("Shop"), "100$");
    stand("Shop", 1.0);
    EXPECT_FALSE(child("Shop", "NewArea")->activeSelf());
    // The label shows what is left. It is worked out from the number of payments so far, as that
    // depends on the step length: after 8 of them it reads 100 - 40, "60$".
    EXPECT_EQ(priceLabel("Shop"), formatGeneral(100 - 5 * static_cast<float>(pays().size())) + "$");
    stand("Shop", 1.4);
    const auto opened = events("zone_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_GT(opened[0].t, 2.0);
    EXPECT_LT(opened[0].t, 2.4);
    // The player stands on past the opening, and a completed zone goes on logging instalments of
    // 0. So only the first 20 are compared, and the wallet's 900 shows that nothing more was
    // taken.
    const std::vector<double> paid = pays();
    ASSERT_GE(paid.size(), 20u);
    EXPECT_EQ(std::vector<double>(paid.begin(), paid.begin() + 20), std::vector<double>(20, 5.0));
    EXPECT_TRUE(child("Shop", "NewArea")->activeSelf());
    EXPECT_FALSE(child("Shop", "Canvas")->activeSelf());
    EXPECT_FLOAT_EQ(zone<BuyNewThing>("Shop").openPart, 100);
    EXPECT_FLOAT_EQ(money(), 900);
    // Instalments at least 0.1 s apart.
    const auto steps = events("zone_instalment");
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].t - steps[i - 1].t, 0.1 - 1e-9);
}

// A full instalment here would be 5. The wallet's 3 is taken instead, leaving 97 to pay, and with
// nothing left no further instalment is logged, only the refusal.
TEST_F(InstalmentTest, AWalletOf3IsTakenWholeThenTheNoticeStaysUntilThePlayerLeaves) {
    setMoney(3);
    load({{.kind = ZoneSpec::Thing, .name = "Shop", .price = 100}});
    stand("Shop", 0.5);
    EXPECT_EQ(pays(), std::vector<double>{3.0});
    EXPECT_FLOAT_EQ(money(), 0);
    EXPECT_EQ(priceLabel("Shop"), "97$");
    EXPECT_TRUE(canvasPart("Shop", "NotEnough")->activeSelf());
    EXPECT_EQ(events("zone_refused").size(), 1u); // said once while it stays up
    zone<BuyNewThing>("Shop").onTriggerExit(*playerCollider);
    EXPECT_FALSE(canvasPart("Shop", "NotEnough")->activeSelf());
}

// A twentieth of 19 is 0.95, whose whole part is 0, so the zone logs instalments that move no
// money.
TEST_F(InstalmentTest, ACostBelow20TakesNothingAndNeverOpens) {
    setMoney(50);
    load({{.kind = ZoneSpec::Thing, .name = "Shop", .price = 19}});
    stand("Shop", 3);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(pays().empty());
    for (double p : pays())
        EXPECT_EQ(p, 0.0);
    EXPECT_FLOAT_EQ(money(), 50);
    EXPECT_FALSE(child("Shop", "NewArea")->activeSelf());
}

TEST_F(InstalmentTest, ACompletedZoneKeepsTakingNothingAndAddsTheIncomeLevel) {
    // Both keys must be stored before load: the paid part makes the zone start as completed, and
    // the level of 2 is what each later instalment adds to the wallet.
    world.store().setFloat("IsBoughtShop", 100);
    world.store().setInt("upg2", 2);
    setMoney(10);
    load({{.kind = ZoneSpec::Thing, .name = "Shop", .price = 100}});
    EXPECT_TRUE(child("Shop", "NewArea")->activeSelf()); // revealed when created
    world.trace().clearRecorded();
    stand("Shop", 0.35);
    // The count is measured because it depends on the step length; three instalments would give 10
    // + 2 * 3 = 16.
    const std::size_t n = pays().size();
    ASSERT_GE(n, 2u);
    for (double p : pays())
        EXPECT_EQ(p, 0.0);
    EXPECT_FLOAT_EQ(money(), 10 + 2.0f * static_cast<float>(n));
    EXPECT_EQ(writes("IsBoughtShop").size(), n);
    EXPECT_TRUE(events("zone_opened").empty()); // opened long ago
}

TEST_F(InstalmentTest, AHalfPaidZoneShowsItsPartAgainAfterAReload) {
    setMoney(1000);
    const std::vector<ZoneSpec> scene = {{.kind = ZoneSpec::Thing, .name = "Shop", .price = 100}};
    // Stops at the first step that reaches 50, that is after ten payments of 5, so the stored part
    // is exactly half whatever the step length.
    load(scene);
    while (zone<BuyNewThing>("Shop").openPart < 50)
        stand("Shop", 1.0 / 60);
    EXPECT_EQ(writes("IsBoughtShop").back(), "float 50.0");
    load(scene);
    EXPECT_FLOAT_EQ(zone<BuyNewThing>("Shop").openPart, 50);
    EXPECT_FLOAT_EQ(fill("Shop"), 0.5f);
    EXPECT_EQ(priceLabel("Shop"), "50$");
    EXPECT_FALSE(child("Shop", "NewArea")->activeSelf());
}

TEST_F(InstalmentTest, NothingIsTakenWhileTheStickIsPushedOrFromAnotherCollider) {
    setMoney(1000);
    load({{.kind = ZoneSpec::Thing, .name = "Shop", .price = 100}});
    // Set after load, which replaces the walker.
    walker->isRelase = false;
    stand("Shop", 0.5);
    EXPECT_TRUE(pays().empty());
    // The stick is released again so that in the second half only the missing tag can keep the
    // zone from taking money.
    walker->isRelase = true;
    world.find("Player")->setTag("Untagged");
    stand("Shop", 0.5);
    EXPECT_TRUE(pays().empty());
}

TEST_F(ZonesTest, AZoneWithoutItsCanvasIsSaidOnceAndStillSells) {
    setMoney(500);
    load({{.kind = ZoneSpec::Area, .name = "Garden", .price = 250, .canvas = false}});
    zone<BuyNewArea>("Garden").UnlockNewArea();
    run(1.2);
    // The local variable hides the method of the same name, so the call needs this.
    const auto warnings = this->warnings();
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("Garden: BuyNewArea: expected a child \"Canvas\""), std::string::npos)
        << warnings[0];
    EXPECT_TRUE(child("Garden", "NewArea")->activeSelf());
    EXPECT_FLOAT_EQ(money(), 250);
}

TEST_F(ZonesTest, AHubWithoutPlayerSaysSoOnceForAllZones) {
    // Read while the scene is built, so it must be set before load. The buyer and walker pointers
    // stay null in this test.
    withoutPlayer = true;
    setMoney(500);
    load({{.kind = ZoneSpec::Area, .name = "A", .price = 10},
          {.kind = ZoneSpec::Area, .name = "B", .price = 10},
          {.kind = ZoneSpec::Upgrade, .name = "C", .price = 10}});
    zone<BuyNewArea>("A").UnlockNewArea(); // pays, with no burst to show
    zone<UpgradeArea>("C").SetMoneyToUpgradeArea();
    run(1.2);
    const auto warnings = this->warnings();
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("no object named \"Player\""), std::string::npos) << warnings[0];
    EXPECT_TRUE(child("A", "NewArea")->activeSelf());
    EXPECT_EQ(zone<UpgradeArea>("C").level, 2);
}

struct NameCase {
    const char* name;
    std::vector<std::string> zones;
    std::size_t problems;
};

TEST(ZoneNamesTest, TwoZonesOfOneNameOrANamelessZoneAreRefused) {
    const std::vector<NameCase> cases = {
        {"Unique", {"A", "B", "C"}, 0}, {"Twice", {"A", "B", "A"}, 1}, {"Nameless", {"A", ""}, 1}};
    for (const NameCase& c : cases) {
        World w;
        std::vector<const SceneObject*> zones;
        for (const std::string& n : c.zones)
            zones.push_back(&w.createObject(n));
        // Problems are counted per shared name and not per object: two zones named "A" give one
        // message that lists both.
        const auto problems = Zone::checkZoneNames(zones);
        EXPECT_EQ(problems.size(), c.problems) << c.name;
        if (std::string(c.name) == "Twice") {
            EXPECT_NE(problems[0].find("A, A: 2 zones are named \"A\""), std::string::npos) << problems[0];
        }
    }
}

} // namespace
} // namespace sf::test
