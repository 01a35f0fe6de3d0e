// The runner track's level controller (start, finish, won or lost) and the content check of
// the runner's components.
#include "movement/RunnerLevel.h"
#include "frame/UIManager.h"
#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "movement/RunnerCheck.h"
#include "movement/SwerveInput.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/motion/PathMover.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

// The player, level and path carrier of one run, with the UI manager whose start event sets them
// going. Nothing is in the player's chain, so a run finished here is a lost one.
class RunnerLevelTest : public SceneFixture {
protected:
    RunnerLevelTest() {
        object("Canvas").addComponent<UIManager>();
        player.setTag("Player");
        player.addComponent<CharacterController>();
        swerve = player.addComponent<SwerveInput>();
        chain = player.addComponent<MainPlatformManager>();
        level = object("Level").addComponent<RunnerLevel>();
        carrier = object("Carrier").addComponent<PathMover>();
        carrier->points = {{0, 0, 0}, {0, 0, 100}};
        level->carrier = carrier;
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : events("status"))
            out.push_back(e.fields["name"]);
        return out;
    }
    // Initialised with the members, before the constructor body runs, which is why that body can
    // already tag the player and add components to it.
    SceneObject& player = object("Player");
    SwerveInput* swerve;
    MainPlatformManager* chain;
    RunnerLevel* level;
    PathMover* carrier;
};

// Each count gets a World of its own, so the trace read at the end holds the events of that run
// alone.
TEST(RunnerLevel, TheFinishWinsWithAPieceAndLosesWithNone) {
    for (int pieces : {0, 2}) {
        SCOPED_TRACE(pieces);
        World w;
        w.trace().record(true);
        w.createObject("Canvas").addComponent<UIManager>();
        SceneObject& p = w.createObject("Player");
        p.setTag("Player");
        auto* m = p.addComponent<MainPlatformManager>();
        // The pieces go straight into the list without a pickup, so they need no tag, collider or
        // constraint to be counted at the finish.
        for (int i = 0; i < pieces; ++i)
            m->platformList.emplace_back(&w.createObject("Piece").transform());
        auto* l = w.createObject("Level").addComponent<RunnerLevel>();
        l->Finish(); // before the start: ignored
        // Sets the running state directly rather than through the start event, so no OnStart
        // stands before the result in the names collected below.
        l->setGameRunning(true);
        l->Finish();
        l->Finish(); // once
        std::vector<std::string> names;
        for (const TraceEvent& e : w.trace().recorded())
            if (e.event == "status")
                names.push_back(e.fields["name"]);
            else if (e.event == "runner_finish")
                EXPECT_EQ(e.fields["won"].get<bool>(), pieces > 0);
        // Comparing the whole list also covers the ignored calls: a result from the early or the
        // repeated Finish would be a second entry. With 2 pieces the list is just OnSuccess, with
        // 0 just OnFail.
        EXPECT_EQ(names, std::vector<std::string>{pieces > 0 ? "OnSuccess" : "OnFail"});
    }
}

TEST_F(RunnerLevelTest, TheStartRunsTheCarrierAndTheFinishStopsTheRun) {
    // Switched off first, so that finding it enabled after the tap shows that the start did it.
    swerve->setEnabled(false);
    step();
    EXPECT_FALSE(carrier->playing);
    UIManager::Instance()->TapToStart();
    EXPECT_TRUE(level->IsGameRunning);
    EXPECT_TRUE(carrier->playing);
    EXPECT_TRUE(swerve->enabled());
    run(1);
    level->Finish();
    EXPECT_FALSE(carrier->playing);
    EXPECT_FALSE(swerve->enabled());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"OnStart", "OnFail"}));
}

TEST(RunnerCheck, RefusesARunnerWhosePartsCannotWorkTogether) {
    World w;
    w.setLog(std::make_unique<StdLog>(w.trace(), false));
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> build;
        // A part of the expected message, not the whole of it.
        const char* problem; // "" for none
    };
    // Each failing case breaks a single rule and meets the others that apply, since exactly one
    // problem is expected. The object with only the Platform tag is reported for its manager
    // alone, not for a collider or constraint as well.
    const std::vector<Case> cases = {
        {"swerve without controller", [](SceneObject& o) { o.addComponent<SwerveInput>(); },
         "SwerveInput needs a CharacterController"},
        {"swerve with controller",
         [](SceneObject& o) {
             o.addComponent<CharacterController>();
             o.addComponent<SwerveInput>();
         },
         ""},
        {"chain off the player", [](SceneObject& o) { o.addComponent<MainPlatformManager>(); },
         "MainPlatformManager belongs on the object tagged \"Player\""},
        {"loose piece without manager", [](SceneObject& o) { o.setTag("Platform"); },
         "needs a PlatformManager"},
        {"piece without constraint",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>();
             o.addComponent<PlatformManager>();
         },
         "needs a ParentConstraint"},
        {"piece without collider",
         [](SceneObject& o) {
             o.addComponent<ParentConstraint>();
             o.addComponent<PlatformManager>();
         },
         "needs a collider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = w.createObject("Thing");
        c.build(o);
        const std::vector<std::string> problems = validateRunnerObject(o);
        // An empty string's first character is the terminating zero, so this branch takes the case
        // that expects no problem.
        if (!*c.problem) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message opens with the object's name.
        EXPECT_EQ(problems[0].rfind("Thing: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

} // namespace
} // namespace sf::test
