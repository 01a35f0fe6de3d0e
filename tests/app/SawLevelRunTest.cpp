// The shipped saw levels played end to end: a golden trace of a scripted level, and the
// autoplayer winning levels in a row with the same trace every time.
#include "app/Runner.h"
#include "app/SimRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sf {
namespace {

using test::kSource;
using test::play;
using test::Played;

TEST(GoldenTraceTest, TheFirstLevelPlaysAsRecorded) {
    SimOptions o;
    o.scene = 1;
    o.seconds = 26;
    o.inputFile = kSource + "/tests/app/golden/level01-input.json";
    const Played p = play(o);
    ASSERT_EQ(p.code, 0) << p.lines;
    std::ifstream in(kSource + "/tests/app/golden/level01.trace.jsonl");
    ASSERT_TRUE(in) << "missing golden trace; see tests/app/golden/README.md";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(p.trace, golden.str())
        << "the trace differs; if intended, regenerate (tests/app/golden/README.md)";
    // The script throws, and the saws cut and pay.
    int throws = 0, gone = 0;
    bool paid = false;
    for (const auto& e : p.events()) {
        throws += e["event"] == "throw";
        gone += e["event"] == "saw_gone";
        paid = paid || (e["event"] == "setting" && e["key"] == "Money" && e["value"].get<double>() > 0);
    }
    EXPECT_GE(throws, 3);
    EXPECT_GE(gone, 2);
    EXPECT_TRUE(paid);
}

TEST(AutoplayTest, WinsTenLevelsInARowFromAFreshStore) {
    SimOptions o;
    o.autoplay = true;
    o.levels = 10;
    const Played p = play(o);
    ASSERT_EQ(p.code, 0) << p.lines;
    std::vector<int> scenes;
    int completed = 0, upgrades = 0, levelLines = 0;
    std::vector<double> moneyAtEnd, earned;
    for (const auto& e : p.events()) {
        if (e["event"] == "scene") scenes.push_back(e["index"]);
        if (e["event"] == "analytics" && e["name"] == "level_completed") ++completed;
        if (e["event"] == "upgrade") ++upgrades;
        if (e["event"] == "level_done") {
            ++levelLines;
            EXPECT_TRUE(e["won"].get<bool>()) << e["line"];
            moneyAtEnd.push_back(e["money"]);
            if (e.contains("throws")) earned.push_back(e["earned"]); // a saw level
        }
    }
    EXPECT_EQ(completed, 10);
    EXPECT_EQ(levelLines, 10);
    // Launch (which stores level 1 on a fresh store), then the progression: 2, 3, ...
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(scenes, expected);
    EXPECT_GT(upgrades, 0);
    ASSERT_EQ(moneyAtEnd.size(), 10u);
    // The player spends as it goes, so the wallet need not grow; every saw level must pay, though.
    EXPECT_GE(earned.size(), 6u);
    for (double e : earned)
        EXPECT_GT(e, 0);
    EXPECT_NE(p.lines.find("level 10 won: scene 10"), std::string::npos) << p.lines;
}

// A new player is paid soon after the first throw: the first level's layout drops the first
// cut pieces straight into the grinder. Measured as the autoplayer plays, over ten seeds.
TEST(AutoplayTest, TheFirstLevelPaysWithinThreeSecondsOfTheFirstThrow) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SimOptions o;
        o.autoplay = true;
        o.scene = 1;
        o.seed = seed;
        o.seconds = 5; // the level is not won by then: the run says so, and that is all
        const Played p = play(o);
        double thrownAt = -1, paidAt = -1, money = 0, coinSoundAt = -1;
        for (const auto& e : p.events()) {
            const double t = e["t"];
            if (e["event"] == "setting" && e["key"] == "Money") {
                if (thrownAt >= 0 && paidAt < 0 && e["value"].get<double>() > money) paidAt = t;
                money = e["value"];
            }
            if (e["event"] == "throw" && thrownAt < 0) thrownAt = t;
            if (e["event"] == "sound" && e["name"] == "coin" && coinSoundAt < 0) coinSoundAt = t;
        }
        ASSERT_GE(thrownAt, 0) << "seed " << seed << ": no throw";
        ASSERT_GE(paidAt, 0) << "seed " << seed << ": no money within 5 s";
        EXPECT_LE(paidAt - thrownAt, 3.0) << "seed " << seed;
        EXPECT_EQ(coinSoundAt, paidAt) << "seed " << seed << ": the first money is heard as it comes";
    }
}

TEST(AutoplayTest, TheSameSeedGivesTheSameTrace) {
    SimOptions o;
    o.autoplay = true;
    o.levels = 2;
    const Played a = play(o), b = play(o);
    ASSERT_EQ(a.code, 0) << a.lines;
    EXPECT_EQ(a.trace, b.trace);
}

} // namespace
} // namespace sf
