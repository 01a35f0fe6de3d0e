// The shipped idle hubs played end to end: a golden trace of the meadow played by a fixed
// input script, the autoplayer winning the three hubs in a row from an empty wallet, and what
// the throwers throw seen against the hub's back.
#include "app/Content.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "app/SimRun.h"
#include "economy/MoneyThrower.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/visual/Renderers.h"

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

// The throwers stand at the back wall and throw their money high (a jump of 10 units): the back
// stands higher still, so that the money flies against it, not against the empty background
// above it where it looks like something loose in the sky. Two throws of each hub, fresh.
TEST(HubSceneTest, ThrownMoneyFliesBelowTheTopOfTheBack) {
    std::vector<std::string> errors;
    const auto build = loadGameBuild(bundledBuildFile(), errors);
    ASSERT_TRUE(build) << errors.front();
    int hubs = 0;
    for (int i = 0; i < build->sceneCount(); ++i) {
        if (build->sceneName(i).rfind("Hub", 0) != 0) continue;
        SCOPED_TRACE(build->sceneName(i));
        ++hubs;
        SessionSettings s;
        s.fresh = true;
        s.scene = i;
        std::ostringstream err;
        auto session = Session::open(s, err);
        ASSERT_TRUE(session) << err.str();
        session->start();
        World& world = session->world();
        session->tick(1.0 / 60);
        float throwersZ = -1e9f;
        for (const MoneyThrower* t : world.findComponents<MoneyThrower>())
            throwersZ = std::max(throwersZ, t->transform().position().z);
        ASSERT_GT(throwersZ, -1e9f) << "no thrower";
        // The top of what stands behind every thrower: the back wall and whatever tops it.
        float back = -1e9f;
        for (const MeshRenderer* r : world.findComponents<MeshRenderer>()) {
            const Transform& t = r->object().transform();
            if (t.position().z > throwersZ) back = std::max(back, t.position().y + 0.5f * t.lossyScale().y);
        }
        float highest = -1e9f;
        while (world.time() < 7) {
            session->tick(1.0 / 60);
            for (const SceneObject* o : world.findAllWithTag("Money"))
                highest =
                    std::max(highest, o->transform().position().y + 0.5f * o->transform().lossyScale().y);
        }
        EXPECT_GT(highest, 5) << "no money was thrown";
        EXPECT_LT(highest, back) << "the money flies above the back, whose top is at " << back;
    }
    EXPECT_EQ(hubs, 3);
}

} // namespace
} // namespace sf
