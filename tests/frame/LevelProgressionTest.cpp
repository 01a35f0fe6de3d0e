// Level progression: the choice of the scene, the stored level, and the load a second later.
#include "support/SceneFixture.h"

#include "OverlayFixture.h"
#include "frame/Key.h"
#include "frame/LaunchScene.h"
#include "frame/LevelChoice.h"
#include "frame/LevelManager.h"
#include "frame/UIManager.h"

#include <optional>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// `stored` = nullopt: no level stored (read as 0).
struct Row {
    std::optional<int> stored;
    bool next; // continue, else retry
    int storedAfter;
    int scene;
};

// The store after the click and the choice, as LevelManager does them, without a scene.
Row play(std::optional<int> stored, bool next, int sceneCount) {
    int level = stored.value_or(0);
    if (next) ++level;
    std::optional<LevelChoice> c = chooseLevelScene(level, sceneCount);
    if (!c) return {stored, next, level, -1};
    if (c->storeLevelOne) level = 1;
    return {stored, next, level, c->buildIndex};
}

TEST(LevelChoiceTest, SixScenesCycleThroughTheFiveLevelScenes) {
    const std::vector<Row> rows = {
        {std::nullopt, true, 1, 1}, {1, true, 2, 2},   {4, true, 5, 5},  {5, true, 6, 1},
        {9, true, 10, 5},           {10, true, 11, 1}, {7, false, 7, 2}, {std::nullopt, false, 1, 1},
        {0, false, 1, 1},           {-3, false, 1, 1}, {-1, true, 1, 1}, {1, false, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "stored " << (r.stored ? std::to_string(*r.stored) : "absent")
                                        << (r.next ? " continue" : " retry"));
        Row got = play(r.stored, r.next, 6);
        EXPECT_EQ(got.storedAfter, r.storedAfter);
        EXPECT_EQ(got.scene, r.scene);
    }
}

TEST(LevelChoiceTest, EveryLevelFromOneMapsOntoTheLevelScenesInOrder) {
    for (int scenes = 2; scenes <= 7; ++scenes)
        for (int level = 1; level <= 30; ++level) {
            const int k = scenes - 1;
            auto c = chooseLevelScene(level, scenes);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->buildIndex, (level - 1) % k + 1) << "level " << level << ", K " << k;
            EXPECT_EQ(c->storeLevelOne, level < 2);
        }
}

TEST(LevelChoiceTest, ABuildWithoutLevelScenesHasNoChoice) {
    EXPECT_FALSE(chooseLevelScene(3, 1));
    EXPECT_FALSE(chooseLevelScene(0, 0));
}

// Launch scene (0): the progression, with an overlay of its own for the clicks' sake
// (the overlay goes with the scene; the progression stays). Level scenes: an overlay.
class ProgressionTest : public SceneFixture {
protected:
    void useBuild(int sceneCount, bool launchWithOverlay = true) {
        std::vector<CodeBuild::Scene> scenes;
        scenes.push_back([launchWithOverlay](World& w) {
            w.createBuildObject("Progression").addComponent<LevelManager>();
            if (launchWithOverlay) buildOverlay(w, true);
        });
        for (int i = 1; i < sceneCount; ++i)
            scenes.push_back([](World& w) { buildOverlay(w, true); });
        world.setBuild(std::make_shared<CodeBuild>(std::move(scenes)));
    }
    void launch() {
        world.loadScene(0);
        world.loadPending();
        step(); // scene start: the overlay finds its buttons
    }
    UIManager* overlay() { return dynamic_cast<UIManager*>(UIBaseManager::Instance()); }
    std::vector<int> loaded() {
        std::vector<int> out;
        for (auto& e : events("scene"))
            out.push_back(e.fields["index"]);
        return out;
    }
};

TEST_F(ProgressionTest, ContinueChoosesAtTheClickAndLoadsOneSecondLater) {
    useBuild(6);
    world.store().setInt(Key::Level, 5);
    launch();
    ASSERT_TRUE(overlay());
    overlay()->SuccesGame();
    click(overlay()->tapToContinue.get());
    EXPECT_EQ(world.store().getInt(Key::Level), 6);
    auto* progression = world.findComponent<LevelManager>();
    EXPECT_EQ(progression->level, 1); // chosen at once
    run(0.95);
    EXPECT_EQ(world.currentSceneIndex(), 0);
    run(0.1);
    EXPECT_EQ(world.currentSceneIndex(), 1);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1}));
    // The progression survived the load and keeps serving the new scene's overlay.
    step();
    ASSERT_EQ(world.findComponent<LevelManager>(), progression);
    overlay()->FailGame();
    click(overlay()->tapToRetryBtn.get());
    run(1.05);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(world.store().getInt(Key::Level), 6);
}

TEST_F(ProgressionTest, TheProgressionAnnouncesTheMainMenuOnce) {
    useBuild(3);
    launch();
    auto analytics = events("analytics");
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].fields["name"], "main_menu_loaded");
}

TEST_F(ProgressionTest, WithOneLevelSceneEveryClickLoadsItWhileTheLevelCounts) {
    useBuild(2);
    launch();
    for (int expected = 1; expected <= 3; ++expected) {
        overlay()->SuccesGame();
        click(overlay()->tapToContinue.get());
        run(1.05);
        step();
        EXPECT_EQ(world.currentSceneIndex(), 1);
        EXPECT_EQ(world.store().getInt(Key::Level), expected);
    }
    overlay()->FailGame();
    click(overlay()->tapToRetryBtn.get());
    run(1.05);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(world.store().getInt(Key::Level), 3);
}

TEST_F(ProgressionTest, TwoRoutinesWithinASecondEachLoadTheirOwnChoice) {
    useBuild(6);
    world.store().setInt(Key::Level, 2);
    launch();
    UIManager::OnRetry.raise(); // chooses 2
    run(0.5);
    UIManager::OnLoadNextLevel.raise(); // stores 3, chooses 3
    run(0.55);
    EXPECT_EQ(world.currentSceneIndex(), 2);
    run(0.5);
    EXPECT_EQ(world.currentSceneIndex(), 3);
}

TEST_F(ProgressionTest, ABuildWithoutALevelSceneIsReportedAndLoadsNothing) {
    useBuild(1);
    launch();
    UIManager::OnRetry.raise();
    run(1.1);
    EXPECT_EQ(loaded(), (std::vector<int>{0}));
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(
        logs[0].fields["message"],
        "LevelManager: the build holds 1 scene(s); it needs the launch scene and at least one level scene");
}

TEST(LaunchSceneTest, OpensTheStoredLevelsSceneWithoutWriting) {
    struct Case {
        std::optional<int> stored;
        int scene;
    };
    for (Case c : {Case{std::nullopt, 1}, Case{4, 4}, Case{7, 2}, Case{-2, 1}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        World w;
        w.trace().record(true);
        if (c.stored) w.store().setInt(Key::Level, *c.stored);
        std::vector<CodeBuild::Scene> scenes{
            [](World& x) { x.createBuildObject("Launch").addComponent<LaunchScene>(); }};
        for (int i = 1; i < 6; ++i)
            scenes.push_back([](World&) {});
        w.setBuild(std::make_shared<CodeBuild>(std::move(scenes)));
        w.loadScene(0);
        w.loadPending();
        w.frame(1.0 / 60);
        EXPECT_EQ(w.currentSceneIndex(), c.scene);
        EXPECT_EQ(w.store().hasKey(Key::Level), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(w.store().getInt(Key::Level), *c.stored);
        }
    }
}

} // namespace
} // namespace sf::test
