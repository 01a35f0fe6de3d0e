/*
 * Clicks the upgrade buttons and checks a purchase from several sides: level and price in the
 * settings store, the labels, the wallet, the trace, the haptics and the level controller. A test
 * fills the store, loads a scene with a panel so that scene start reads those values, and then
 * clicks, usually after clearing the trace. Unless a scene says otherwise, a button starts at
 * level 1 for 100 and grows 50 dearer with each level. The store outlives the scene, so a loop
 * over cases has to overwrite or reset what the previous round left for buttons 3 and 4.
 */
#include "economy/EconomyFixture.h"

#include <limits>
#include <variant>

namespace sf::test {
namespace {

// Both key tables are in button order, so the entry for button n is at n - 1.
const char* const kLevelKeys[] = {Key::Button1_Level, Key::Button2_Level, Key::Button3_Level,
                                  Key::Button4_Level};
const char* const kPriceKeys[] = {Key::Button1_Money, Key::Button2_Money, Key::Button3_Money,
                                  Key::Button4_Money};
// n runs from 1 to 4, as on the buttons; another number reads outside the table. The same holds
// for priceKey().
const char* levelKey(int n) {
    return kLevelKeys[n - 1];
}
const char* priceKey(int n) {
    return kPriceKeys[n - 1];
}

class UpgradePanelTest : public EconomyFixture {
protected:
    // The fixture's own default leaves the panel out, so the tests here start from this one.
    static EconomyScene panelScene() { return {.panel = true}; }
    // As on a fresh install: the panel sets a button up again when its keys read 0.
    void forgetButtons() {
        for (int n = 1; n <= 4; ++n) {
            world.store().setInt(levelKey(n), 0);
            world.store().setFloat(priceKey(n), 0);
        }
    }
    // Keeps the kind of every haptic in order, so a test checks the number and the kind at once.
    std::vector<int> haptics() const {
        std::vector<int> out;
        for (auto& e : events("haptic"))
            out.push_back(e.fields["kind"].get<int>());
        return out;
    }
    // Returns whole records, so an unexpected extra field makes the comparison fail as well.
    std::vector<Json> upgrades() const {
        std::vector<Json> out;
        for (auto& e : events("upgrade"))
            out.push_back(e.fields);
        return out;
    }
    // Nothing of a purchase happened on button n: its level and price, the amount, no
    // trace of a purchase, no haptic and no call to the controller.
    void expectRefused(int n, int level, float price, float money) {
        // The trace must have been cleared since the last purchase, or that purchase would be
        // found here. The amount is read from the store.
        EXPECT_EQ(world.store().getInt(levelKey(n)), level);
        EXPECT_EQ(world.store().getFloat(priceKey(n)), price);
        EXPECT_EQ(stored(), money);
        EXPECT_TRUE(upgrades().empty());
        EXPECT_TRUE(haptics().empty());
        if (controller) {
            EXPECT_TRUE(controller->bought.empty());
        }
    }
};

TEST_F(UpgradePanelTest, AFreshInstallSetsEveryButtonUpAtLevelOneAndItsFirstPrice) {
    EconomyScene scene = panelScene();
    // Four different prices, so a button that reads its neighbour's field is caught.
    scene.beginMoney = {100, 250, 1000, 12};
    load(scene);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(world.store().getInt(levelKey(n)), 1);
        EXPECT_EQ(levelLabel(n).text, "LVL 1");
        EXPECT_EQ(world.store().getFloat(priceKey(n)), static_cast<float>(scene.beginMoney[n - 1]));
        EXPECT_EQ(priceLabel(n).text, std::to_string(scene.beginMoney[n - 1]));
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(UpgradePanelTest, ButtonsOneAndTwoStartEveryLevelAfreshWhileThreeAndFourKeepTheirs) {
    // Two purchases on each of four buttons cost 4 * (100 + 150) = 1000, so money does not limit
    // this test.
    world.store().setFloat(Key::Money, 10000);
    load(panelScene());
    for (int n = 1; n <= 4; ++n) {
        click(n);
        click(n);
    }
    load(panelScene()); // the next level
    // Before the load the four buttons were at level 3 with a price of 200. Buttons 1 and 2 fall
    // back to level 1 and 100.
    const int levels[] = {1, 1, 3, 3};
    const char* prices[] = {"100", "100", "200", "200"};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(world.store().getInt(levelKey(n)), levels[n - 1]);
        EXPECT_EQ(levelLabel(n).text, "LVL " + std::to_string(levels[n - 1]));
        EXPECT_EQ(priceLabel(n).text, prices[n - 1]);
    }
}

TEST_F(UpgradePanelTest, TwoPurchasesRaiseLevelAndPriceAndApplyTheUpgradeOfTheirButton) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Without this, button 3 would still be at level 3 in the round for button 4, and the
        // check of the other buttons at the end would fail.
        forgetButtons();
        world.store().setFloat(Key::Money, 1000);
        world.store().setInt("upg2", 1);
        load(panelScene());
        world.trace().clearRecorded();
        click(n);
        click(n);

        EXPECT_EQ(world.store().getInt(levelKey(n)), 3);
        EXPECT_EQ(world.store().getFloat(priceKey(n)), 200);
        EXPECT_EQ(levelLabel(n).text, "LVL 3");
        EXPECT_EQ(priceLabel(n).text, "200");
        // 100 + 150 taken, less the income level added to each change.
        EXPECT_FLOAT_EQ(wallet->money(), 1000 - 250 + 2);
        EXPECT_EQ(stored(), wallet->money());
        // The record holds the level reached and the price paid for it, not the next price.
        const Json first = {{"button", n}, {"level", 2}, {"price", 100}};
        const Json second = {{"button", n}, {"level", 3}, {"price", 150}};
        EXPECT_EQ(upgrades(), (std::vector<Json>{first, second}));
        EXPECT_EQ(controller->bought, (std::vector<int>{n, n}));
        // Purchases on button 4 give no haptic.
        if (n <= 3) {
            EXPECT_EQ(haptics(), (std::vector<int>{0, 0}));
        } else {
            EXPECT_TRUE(haptics().empty());
        }
        for (int other = 1; other <= 4; ++other) {
            if (other != n) {
                EXPECT_EQ(world.store().getInt(levelKey(other)), 1) << other;
            }
        }
    }
}

TEST_F(UpgradePanelTest, APurchaseNeedsTheWholePriceInTheStore) {
    struct Case {
        float money;
        const char* moneyLabel;
        bool bought;
    };
    const Case cases[] = {
        {100, "100", true},    // exactly the price
        {99.6f, "100", false}, // looks like the price, is not
        {0, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        world.store().setFloat(Key::Money, c.money);
        load(panelScene());
        world.trace().clearRecorded();
        EXPECT_EQ(moneyLabel->text, c.moneyLabel);
        click(3);
        if (c.bought) {
            EXPECT_EQ(world.store().getInt(levelKey(3)), 2);
            // "upg2" is not set, so no income softens the purchase and 100 - 100 leaves exactly 0.
            EXPECT_FLOAT_EQ(stored(), c.money - 100);
        } else {
            expectRefused(3, 1, 100, c.money);
        }
        // Button 3 carries its level and price into the next scene, and the next case expects
        // level 1 at 100 again.
        forgetButtons();
    }
}

// Button 3 keeps its level and price between levels, so a damaged value would stay: it is
// mended once (first price 100, step 50) and a purchase never pays the player nor wraps.
TEST_F(UpgradePanelTest, AStoredLevelOrPriceThePanelCannotUseIsMendedAndNeverPaysThePlayer) {
    // One level more would overflow an int, so at this level the button must refuse even though
    // the price of 300 is affordable.
    constexpr int kTop = std::numeric_limits<int>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The variant decides the type under which a value is stored, so a case can put a float where
    // an int belongs and the reverse. The fields from levelRead on are what is expected after the
    // load, with said as the number of warnings.
    struct Case {
        const char* name;
        std::variant<int, float> level, price;
        int levelRead;
        float priceRead;
        std::size_t said;
        int levelAfter; // after one click with 1000 in the wallet
    };
    // An unusable price is worked out again from the level: at level 3 it is 100 + 2 * 50 = 200,
    // at level 1 it is 100. A level or price of the wrong type but with a usable value keeps that
    // value.
    const Case cases[] = {
        {"TopLevel", kTop, 300.0f, kTop, 300, 0, kTop}, // sells no more
        {"NegativeLevel", -4, 100.0f, 1, 100, 1, 2},
        {"LevelAsFloat", 3.0f, 200.0f, 3, 200, 1, 4},
        {"NegativePrice", 1, -100.0f, 1, 100, 1, 2},
        {"MinusInfinity", 3, -kInf, 3, 200, 1, 4},
        {"NotANumber", 3, std::numeric_limits<float>::quiet_NaN(), 3, 200, 1, 4},
        {"PriceAsInt", 1, 150, 1, 150, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto put = [this](const char* key, const std::variant<int, float>& v) {
            if (const int* i = std::get_if<int>(&v))
                world.store().setInt(key, *i);
            else
                world.store().setFloat(key, std::get<float>(v));
        };
        put(levelKey(3), c.level);
        put(priceKey(3), c.price);
        world.store().setFloat(Key::Money, 1000);
        world.trace().clearRecorded();
        load(panelScene());
        EXPECT_EQ(world.store().readInt(levelKey(3)).value, c.levelRead);
        EXPECT_EQ(world.store().readFloat(priceKey(3)).value, c.priceRead);
        EXPECT_TRUE(world.store().readInt(levelKey(3)).problem.empty()); // written back as an int
        EXPECT_TRUE(world.store().readFloat(priceKey(3)).problem.empty());
        EXPECT_EQ(warnings().size(), c.said) << ::testing::PrintToString(warnings());
        click(3);
        EXPECT_EQ(world.store().getInt(levelKey(3)), c.levelAfter);
        // An unchanged level means that the click was refused and the 1000 is untouched. Otherwise
        // the mended price is taken: with a price of 200, 800 remain.
        EXPECT_FLOAT_EQ(stored(), c.levelAfter == c.levelRead ? 1000 : 1000 - c.priceRead);
        forgetButtons();
    }
}

TEST_F(UpgradePanelTest, APriceLabelThatIsNotAWholeNumberRefusesThePurchase) {
    // Several of these would pass a lenient parser in part, "12abc" as 12 or "1,000" as 1. The
    // last one is all digits but does not fit an int.
    for (const char* text : {"12.5", "1,000", "abc", "", "12abc", " 12", "99999999999"}) {
        SCOPED_TRACE(text);
        world.store().setFloat(Key::Money, 1000);
        load(panelScene());
        world.trace().clearRecorded();
        // Done after the load, because scene start writes the label. The stored price is still 100
        // and affordable, so the refusal is due to the text alone.
        priceLabel(2).text = text;
        click(2);
        expectRefused(2, 1, 100, 1000);
        EXPECT_EQ(warnings().size(), 1u);
    }
}

TEST_F(UpgradePanelTest, AFractionalStoredPriceAboveTheAmountIsRefusedThoughItsLabelLooksAffordable) {
    // The label rounds 100.4 to "100", which 100.2 would cover. Going by the label and taking the
    // stored price would leave the wallet at about -0.2.
    world.store().setFloat(Key::Money, 100.2f);
    world.store().setInt(levelKey(3), 4);
    world.store().setFloat(priceKey(3), 100.4f); // button 3 keeps its price across levels
    load(panelScene());
    world.trace().clearRecorded();
    ASSERT_EQ(priceLabel(3).text, "100");
    click(3);
    expectRefused(3, 4, 100.4f, 100.2f);
    EXPECT_GE(wallet->money(), 0);
}

TEST_F(UpgradePanelTest, AButtonIsDimmedWhileItsPriceIsAboveTheAmount) {
    const Color white{1, 1, 1, 1}, grey{0.76f, 0.76f, 0.76f, 1};
    for (bool affordable : {true, false}) {
        SCOPED_TRACE(affordable);
        // 150 covers the first price of 100 on all four buttons, and 50 covers none.
        world.store().setFloat(Key::Money, affordable ? 150 : 50);
        load(panelScene());
        const float alpha = affordable ? 1 : 0.6f;
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            // The colour set is compared as a whole, so a change to another state's colour fails
            // too. Button 1 keeps a white pressed colour even when it is affordable.
            ColorBlock expected; // the scene's colour set, but for the pressed colour
            expected.pressed = affordable && n != 1 ? grey : white;
            EXPECT_EQ(button(n).getComponent<Button>()->colors(), expected);
            const Color tint{1, 1, 1, alpha};
            EXPECT_EQ(button(n).getComponent<Image>()->color, tint);
            EXPECT_EQ(part<Image>(n, "Image").color, tint);
            EXPECT_EQ(part<Image>(n, "Money").color, tint);
            Color background = kMoneyBgColor;
            if (n <= 3) background.a = alpha; // button 4 leaves its background alone
            EXPECT_EQ(part<Image>(n, "MoneyBg").color, background);
        }
    }
}

TEST_F(UpgradePanelTest, EveryChangeOfTheAmountRecoloursThePanel) {
    world.store().setFloat(Key::Money, 90);
    load(panelScene());
    ASSERT_EQ(button(1).getComponent<Image>()->color.a, 0.6f);
    // The first coin brings 95, still short of 100; the second brings exactly 100, which is enough
    // to light the button. It leaves at 0.05 s and flies for a second, so 1.2 s covers both.
    wallet->CreateMoney(2, false); // two coins of 5 land within the next 1.1 s
    run(1.2);
    EXPECT_FLOAT_EQ(wallet->money(), 100);
    EXPECT_EQ(button(1).getComponent<Image>()->color.a, 1);
    click(1);
    EXPECT_EQ(button(1).getComponent<Image>()->color.a, 0.6f); // 0 left, the next costs 150
}

TEST_F(UpgradePanelTest, TheButtonCountActivatesTheFirstButtonsOnly) {
    struct Case {
        int count;
        int active;
    };
    // A count beyond the four buttons is treated like 0: no button is activated and there is one
    // warning.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 0}}) {
        SCOPED_TRACE(c.count);
        world.trace().clearRecorded();
        EconomyScene scene = panelScene();
        scene.upgradeButtonCount = c.count;
        load(scene);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(button(n).activeSelf(), n <= c.active) << n;
        EXPECT_EQ(warnings().size(), c.active == 0 ? 1u : 0u);
    }
}

TEST_F(UpgradePanelTest, WithoutAWalletNothingCanBeBoughtAndThePanelSaysSo) {
    world.store().setFloat(Key::Money, 1000);
    EconomyScene scene = panelScene();
    scene.wallet = false;
    load(scene);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("MoneyManager"), std::string::npos) << warnings()[0];
    // Drops the warning from scene start, so the last check counts the one that the click gives.
    world.trace().clearRecorded();
    click(1);
    // The buttons were still set up at level 1 and 100 without a wallet, and the 1000 in the store
    // would have been enough.
    expectRefused(1, 1, 100, 1000);
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(UpgradePanelTest, WithoutALevelControllerAPurchaseStillPays) {
    world.store().setFloat(Key::Money, 1000);
    EconomyScene scene = panelScene();
    scene.controller = false;
    load(scene);
    // The controller is merely told of a purchase. The level still rises to 2, and 1000 - 100 =
    // 900 is stored.
    click(1);
    EXPECT_EQ(world.store().getInt(levelKey(1)), 2);
    EXPECT_FLOAT_EQ(stored(), 900);
}

} // namespace
} // namespace sf::test
