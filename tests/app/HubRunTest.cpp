// The shipped idle hubs played end to end: a golden trace of the meadow played by a fixed
// input script, and the autoplayer winning the three hubs in a row from an empty wallet.
#include "app/Runner.h"
#include "app/SimRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sf {
namespace {

using test::kSource;
using test::play;
using test::Played;

TEST(HubGoldenTraceTest, TheMeadowPlaysAsRecorded) {
    SimOptions o;
    o.scene = 4;
    o.seconds = 33;
    o.inputFile = kSource + "/tests/app/golden/hub-meadow-input.json";
    const Played p = play(o);
    ASSERT_EQ(p.code, 0) << p.lines;
    std::ifstream in(kSource + "/tests/app/golden/hub-meadow.trace.jsonl");
    ASSERT_TRUE(in) << "missing golden trace; see tests/app/golden/README.md";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(p.trace, golden.str())
        << "the trace differs; if intended, regenerate (tests/app/golden/README.md)";
    // The script collects money, fills the stack, buys an area and the speed, pays part of an
    // instalment zone and leaves through the exit.
    EXPECT_GE(p.count("money_collected"), 6);
    EXPECT_EQ(p.count("ball_taken"), 6);
    EXPECT_EQ(p.count("stack_full"), 1);
    EXPECT_EQ(p.count("zone_paid"), 2);
    EXPECT_GE(p.count("zone_instalment"), 5);
    EXPECT_EQ(p.count("hub_left"), 1);
    EXPECT_GE(p.count("animator"), 4);
}

TEST(HubAutoplayTest, WinsEveryHubFromAnEmptyWalletWithTheSameTraceTwice) {
    SimOptions o;
    o.buildFile = kSource + "/tests/app/golden/hubs-build.json";
    o.autoplay = true;
    o.levels = 4; // the launch opens the first hub, and "Level" absent opens it again
    const Played a = play(o), b = play(o);
    ASSERT_EQ(a.code, 0) << a.lines;
    EXPECT_EQ(a.trace, b.trace);
    int won = 0;
    for (const auto& e : a.events())
        if (e["event"] == "level_done") {
            EXPECT_TRUE(e["won"].get<bool>()) << e["line"];
            EXPECT_GE(e["zones"].get<int>(), 1) << e["line"]; // the second visit finishes what is left
            EXPECT_EQ(e["balls"].get<int>(), 6) << e["line"];
            EXPECT_GT(e["collected"].get<int>(), 0) << e["line"];
            ++won;
        }
    EXPECT_EQ(won, 4);
    EXPECT_NE(a.lines.find("\"HubSummit\""), std::string::npos) << a.lines;
}

} // namespace
} // namespace sf
