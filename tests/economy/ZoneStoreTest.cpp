// What the zones keep in the store: a purchase lands with its payment, and a stored value the
// zone cannot use is mended (said once, written back) instead of paying the player.
#include "economy/ZoneFixture.h"

#include <cmath>
#include <limits>
#include <variant>

namespace sf::test {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatMax = std::numeric_limits<float>::max();

class ZoneStoreTest : public ZoneFixture {
protected:
    void buy(const ZoneSpec& z) {
        if (z.kind == ZoneSpec::Area) zone<BuyNewArea>(z.name).UnlockNewArea();
        if (z.kind == ZoneSpec::Upgrade) zone<UpgradeArea>(z.name).SetMoneyToUpgradeArea();
    }
    long frameOfWrite(const std::string& key) const {
        for (auto& e : events("setting"))
            if (e.fields["key"] == key) return e.frame;
        return -1;
    }
};

struct QuitCase {
    const char* name;
    ZoneSpec zone;
    const char* purchaseKey;
    const char* stored;
};

// The game may end at any frame of the fill (Escape, the window closed, a kill): what the next
// start finds is the purchase paid and bought, never paid and lost.
TEST_F(ZoneStoreTest, APurchaseIsStoredInTheFrameOfItsPaymentAndSurvivesAQuitDuringTheFill) {
    const std::vector<QuitCase> cases = {
        {"Area", {.kind = ZoneSpec::Area, .name = "Garden", .price = 250}, "IsBoughtGarden", "int 1"},
        {"Upgrade", {.kind = ZoneSpec::Upgrade, .name = "Speed", .price = 100}, "LevelSpeed", "int 2"},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        setMoney(300);
        load({c.zone});
        world.trace().clearRecorded();
        buy(c.zone);
        run(0.3);
        ASSERT_LT(fill(c.zone.name), 1.0f); // still filling
        EXPECT_EQ(writes(c.purchaseKey), std::vector<std::string>{c.stored});
        EXPECT_EQ(frameOfWrite(c.purchaseKey), frameOfWrite(Key::Money)); // one frame, one commit

        load({c.zone}); // the next start
        EXPECT_FLOAT_EQ(money(), 300 - c.zone.price);
        if (c.zone.kind == ZoneSpec::Area) {
            EXPECT_EQ(zone<BuyNewArea>("Garden").isBought, 1);
            EXPECT_TRUE(child("Garden", "NewArea")->activeSelf());
        } else {
            EXPECT_EQ(zone<UpgradeArea>("Speed").level, 2);
            EXPECT_FLOAT_EQ(zone<UpgradeArea>("Speed").needMoneyCount, 150);
            EXPECT_FLOAT_EQ(walker->movSpeed, kDesignerSpeed + 1);
        }
    }
}

struct StoredCase {
    const char* name;
    ZoneSpec::Kind kind;
    const char* prefix;
    std::variant<int, float> stored;
    double read;             // the zone's value after the load
    const char* writtenBack; // "" when kept as stored
};

TEST_F(ZoneStoreTest, AStoredValueTheZoneCannotUseIsMendedSaidOnceAndWrittenBack) {
    using K = ZoneSpec::Kind;
    const std::vector<StoredCase> cases = {
        // The area's purchase: 1 is bought, whatever type or amount it was stored with.
        {"AreaBoughtAsFloat", K::Area, "IsBought", 1.0f, 1, "int 1"},
        {"AreaInfinite", K::Area, "IsBought", kInf, 1, "int 1"},
        {"AreaHuge", K::Area, "IsBought", 3e38f, 1, "int 1"},
        {"AreaCount", K::Area, "IsBought", 7, 1, "int 1"},
        {"AreaNegative", K::Area, "IsBought", -1, 0, "int 0"},
        {"AreaNotANumber", K::Area, "IsBought", kNaN, 0, "int 0"},
        {"AreaBought", K::Area, "IsBought", 1, 1, ""},
        // The instalments paid: between nothing and the cost (100).
        {"ThingInfinite", K::Thing, "IsBought", kInf, 100, "float 100.0"},
        {"ThingHuge", K::Thing, "IsBought", 3e38f, 100, "float 100.0"},
        {"ThingNegative", K::Thing, "IsBought", -50.0f, 0, "float 0.0"},
        {"ThingNotANumber", K::Thing, "IsBought", kNaN, 0, "float 0.0"},
        {"ThingAsInt", K::Thing, "IsBought", 40, 40, "float 40.0"},
        {"ThingPart", K::Thing, "IsBought", 40.0f, 40, ""},
        // The upgrade's level: from 1 to the int's top.
        {"LevelTop", K::Upgrade, "Level", kIntMax, kIntMax, ""},
        {"LevelZero", K::Upgrade, "Level", 0, 1, "int 1"},
        {"LevelNegative", K::Upgrade, "Level", -5, 1, "int 1"},
        {"LevelAsFloat", K::Upgrade, "Level", 3.0f, 3, "int 3"},
        {"LevelInfinite", K::Upgrade, "Level", kInf, kIntMax, "int 2147483647"},
        // The upgrade's price: one that would pay the player is the price of its level (1: 100).
        {"PriceNegative", K::Upgrade, "NeedMoneyCount", -100.0f, 100, "float 100.0"},
        {"PriceMinusInfinity", K::Upgrade, "NeedMoneyCount", -kInf, 100, "float 100.0"},
        {"PriceInfinite", K::Upgrade, "NeedMoneyCount", kInf, 100, "float 100.0"},
        {"PriceNotANumber", K::Upgrade, "NeedMoneyCount", kNaN, 100, "float 100.0"},
        {"PriceAsInt", K::Upgrade, "NeedMoneyCount", 150, 150, "float 150.0"},
        {"PriceHuge", K::Upgrade, "NeedMoneyCount", 3e38f, 3e38f, ""},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name; // a zone of its own, so that no case sees another's keys
        const std::string key = c.prefix + name;
        if (const int* i = std::get_if<int>(&c.stored))
            world.store().setInt(key, *i);
        else
            world.store().setFloat(key, std::get<float>(c.stored));
        setMoney(1000);
        world.trace().clearRecorded();
        const ZoneSpec spec{.kind = c.kind, .name = name, .price = 100};
        load({spec});
        const auto value = [&]() -> double {
            if (c.kind == K::Area) return zone<BuyNewArea>(name).isBought;
            if (c.kind == K::Thing) return zone<BuyNewThing>(name).openPart;
            if (std::string(c.prefix) == "Level") return zone<UpgradeArea>(name).level;
            return zone<UpgradeArea>(name).needMoneyCount;
        };
        EXPECT_EQ(value(), c.read);
        const bool mended = *c.writtenBack != '\0';
        EXPECT_EQ(writes(key), mended ? std::vector<std::string>{c.writtenBack} : std::vector<std::string>{});
        const auto said = warnings();
        ASSERT_EQ(said.size(), mended ? 1u : 0u) << ::testing::PrintToString(said);
        if (mended) EXPECT_NE(said[0].find("\"" + key + "\""), std::string::npos) << said[0];

        world.trace().clearRecorded();
        load({spec}); // clean now: nothing more to say
        EXPECT_EQ(value(), c.read);
        EXPECT_TRUE(warnings().empty()) << ::testing::PrintToString(warnings());

        // Whatever was stored, buying or standing in the zone never pays the player.
        buy(spec);
        for (int i = 0; i < 90; ++i) {
            step();
            if (c.kind == K::Thing) zone<BuyNewThing>(name).onTriggerStay(*playerCollider);
        }
        EXPECT_LE(money(), 1000);
        EXPECT_TRUE(std::isfinite(money()));
    }
}

struct TopLevelCase {
    const char* name;
    int stored;
    int after; // the level after one more purchase
    float paid;
};

TEST_F(ZoneStoreTest, TheLevelStopsAtTheIntsTopAndItsSpeedIsAppliedInOneStep) {
    const std::vector<TopLevelCase> cases = {
        {"BelowTheTop", kIntMax - 1, kIntMax, 100},
        {"AtTheTop", kIntMax, kIntMax, 0}, // sells no more: nothing paid, nothing wraps
    };
    for (const TopLevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.store().setInt(std::string("Level") + c.name, c.stored);
        setMoney(1000);
        const std::vector<ZoneSpec> scene = {{.kind = ZoneSpec::Upgrade, .name = c.name, .price = 100}};
        load(scene);
        EXPECT_FLOAT_EQ(walker->movSpeed, kDesignerSpeed + static_cast<float>(c.stored - 1));
        zone<UpgradeArea>(c.name).SetMoneyToUpgradeArea();
        run(1.2);
        EXPECT_EQ(zone<UpgradeArea>(c.name).level, c.after);
        EXPECT_FLOAT_EQ(money(), 1000 - c.paid);
        load(scene);
        EXPECT_EQ(zone<UpgradeArea>(c.name).level, c.after);
    }
}

struct LabelCase {
    const char* name;
    ZoneSpec::Kind kind;
    float price;
    const char* label;
};

// A price may be any float from 0 to the float's top (the scene's, or one kept from the store).
TEST_F(ZoneStoreTest, APriceOfAnySizeIsLabelledWithEveryDigitOfItsWholePart) {
    const std::vector<LabelCase> cases = {
        {"Zero", ZoneSpec::Area, 0, "0$"},
        {"Fraction", ZoneSpec::Area, 250.7f, "250$"},
        {"BeyondALongLong", ZoneSpec::Area, 1e20f, "100000002004087734272$"},
        {"FloatsTop", ZoneSpec::Upgrade, kFloatMax, "340282346638528859811704183484516925440$"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        load({{.kind = c.kind, .name = c.name, .price = c.price}});
        EXPECT_EQ(priceLabel(c.name), c.label);
    }
}

TEST(UpgradePriceTest, APriceGrowsByHalfAndStopsAtTheFloatsTopInAFewHundredSteps) {
    struct Case {
        float first;
        int level;
        float price;
    };
    const std::vector<Case> cases = {
        {100, 1, 100}, {100, 5, 505}, {100, kIntMax, kFloatMax}, {1, kIntMax, 1}, {0, kIntMax, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeArea::priceAtLevel(c.first, c.level), c.price) << c.first << " at " << c.level;
    EXPECT_EQ(UpgradeArea::nextPrice(kFloatMax), kFloatMax);
}

} // namespace
} // namespace sf::test
