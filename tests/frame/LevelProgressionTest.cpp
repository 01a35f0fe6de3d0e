// Level progression: the choice of the scene, the stored level, and the load a second later.
#include "support/SceneFixture.h"

#include "OverlayFixture.h"
#include "frame/Key.h"
#include "frame/LaunchScene.h"
#include "frame/LevelChoice.h"
#include "frame/LevelManager.h"
#include "frame/UIManager.h"
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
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
    // The chosen build index, or -1 when there is no choice.
    int scene;
};

// The store after the click and the choice, as LevelManager does them, without a scene.
Row play(std::optional<int> stored, bool next, int sceneCount) {
    // Stored 5 with continue gives level 6, which among six scenes chooses (6 - 1) % 5 + 1 = 1 and
    // keeps 6 in the store. Stored -1 with continue gives level 0, below the first level, so 1 is
    // stored and scene 1 chosen.
    int level = stored.value_or(0);
    if (next) ++level;
    std::optional<LevelChoice> c = chooseLevelScene(level, sceneCount);
    // Without a choice the raised level is still handed back, as nothing corrects it.
    if (!c) return {stored, next, level, -1};
    if (c->storeLevelOne) level = 1;
    return {stored, next, level, c->buildIndex};
}

TEST(LevelChoiceTest, SixScenesCycleThroughTheFiveLevelScenes) {
    // The rows cover an absent level, the wrap after the fifth level scene (5 to 6 and 10 to 11),
    // a retry that keeps its level, and levels below 1, which end as 1.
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
            // Build index 0 is the launch scene, so one scene fewer takes part in the cycle. With
            // 4 scenes, level 8 lands on (8 - 1) % 3 + 1 = 2.
            const int k = scenes - 1;
            auto c = chooseLevelScene(level, scenes);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->buildIndex, (level - 1) % k + 1) << "level " << level << ", K " << k;
            // In this range only level 1 asks for 1 to be stored, although it is 1 already; from 2
            // on the stored level must be left alone.
            EXPECT_EQ(c->storeLevelOne, level < 2);
        }
}

// One scene is the launch scene alone and zero is an empty build; neither has anything to cycle
// through, whatever the level.
TEST(LevelChoiceTest, ABuildWithoutLevelScenesHasNoChoice) {
    EXPECT_FALSE(chooseLevelScene(3, 1));
    EXPECT_FALSE(chooseLevelScene(0, 0));
}

// Launch scene (0): the progression, with an overlay of its own for the clicks' sake
// (the overlay goes with the scene; the progression stays). Level scenes: an overlay.
class ProgressionTest : public SceneFixture {
protected:
    // Scene 0 holds the progression and the others just an overlay, so a LevelManager found after
    // a load can only be the one that came from the launch scene. The flag is captured by value
    // because the function runs later, when the scene is built, after this call has returned.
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
    // Ask again after each load: every scene builds its own overlay, so a pointer from an earlier
    // scene is out of date. Null if there is no instance or it is not a UIManager.
    UIManager* overlay() { return dynamic_cast<UIManager*>(UIBaseManager::Instance()); }
    // A button of the current scene's overlay, by its path below the overlay's root.
    Button* button(const std::string& path) {
        SceneObject* o = world.find("Canvas/" + path);
        return o ? o->getComponent<Button>() : nullptr;
    }
    // The build indices of the recorded scene events, in order. A reload of the same scene appears
    // again, which currentSceneIndex() alone could not show.
    std::vector<int> loaded() {
        std::vector<int> out;
        for (auto& e : events("scene"))
            out.push_back(e.fields["index"]);
        return out;
    }
};

// Stored 5 becomes 6 at the click, and (6 - 1) % 5 + 1 chooses scene 1. The progression's level
// field holds that build index, not the stored 6. The runs of 0.95 and 0.1 seconds put one check
// on each side of the one-second mark. The later retry keeps level 6, so scene 1 is loaded a
// second time.
TEST_F(ProgressionTest, ContinueChoosesAtTheClickAndLoadsOneSecondLater) {
    useBuild(6);
    world.store().setInt(Key::Level, 5);
    launch();
    ASSERT_TRUE(overlay());
    overlay()->SuccesGame();
    click(button("FullscreenSuccess/ContinueButton"));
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
    click(button("FullscreenFail/RetryButton"));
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

// With a single level scene the cycle has length 1, and (level - 1) % 1 + 1 is 1 for every level.
// Starting from no stored level, three continues store 1, 2 and 3, and the retry loads once more
// without counting.
TEST_F(ProgressionTest, WithOneLevelSceneEveryClickLoadsItWhileTheLevelCounts) {
    useBuild(2);
    launch();
    for (int expected = 1; expected <= 3; ++expected) {
        overlay()->SuccesGame();
        click(button("FullscreenSuccess/ContinueButton"));
        run(1.05);
        // The new scene needs a frame to start, in which its overlay finds its buttons, before the
        // next round clicks them.
        step();
        EXPECT_EQ(world.currentSceneIndex(), 1);
        EXPECT_EQ(world.store().getInt(Key::Level), expected);
    }
    overlay()->FailGame();
    click(button("FullscreenFail/RetryButton"));
    run(1.05);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(world.store().getInt(Key::Level), 3);
}

// The retry falls due at 1.0 s and the continue, raised at 0.5 s, at 1.5 s. The checks at 1.05 and
// 1.55 s fall just after each. A choice shared by both would already load scene 3 at the first
// check, since 3 was chosen by then.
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
    // Waits past the one-second delay, so a load that was merely late would still be caught.
    run(1.1);
    EXPECT_EQ(loaded(), (std::vector<int>{0}));
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(
        logs[0].fields["message"],
        "LevelManager: the build holds 1 scene(s); it needs the launch scene and at least one level scene");
}

// The largest int, 2147483647, chooses (2147483647 - 1) % 5 + 1 = 2. The short form in the check
// gives the same because the remainder is not 0. The second round shows that the level stays put
// and that no second message is logged.
TEST_F(ProgressionTest, TheLevelNumberStopsAtTheLargestIntInsteadOfWrapping) {
    useBuild(6);
    world.store().setInt(Key::Level, std::numeric_limits<int>::max());
    launch();
    for (int i = 0; i < 2; ++i) {
        UIManager::OnLoadNextLevel.raise();
        run(1.05);
        EXPECT_EQ(world.store().getInt(Key::Level), std::numeric_limits<int>::max());
        EXPECT_EQ(world.currentSceneIndex(), std::numeric_limits<int>::max() % 5); // 2
    }
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u); // once, not at every continue
    EXPECT_EQ(logs[0].fields["message"],
              "LevelManager: the level number cannot grow beyond 2147483647; it stays there");
}

// The recorded list matters here: the final index alone would be 3 even if the load of scene 2 had
// been dropped.
TEST_F(ProgressionTest, TwoRoutinesDueInTheSameFrameEachLoadTheirSceneInOrder) {
    useBuild(6);
    world.store().setInt(Key::Level, 2);
    launch();
    UIManager::OnRetry.raise();         // chooses 2
    UIManager::OnLoadNextLevel.raise(); // stores 3, chooses 3; both fall due in one frame
    run(1.05);
    step();
    EXPECT_EQ(loaded(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(world.currentSceneIndex(), 3);
}

// The launch scene (with the progression, if asked) and five empty level scenes, launched
// and run for one frame, so that the launch scene has started.
void launchInto(World& w, bool withProgression) {
    // Recording starts before the first load, so events from the launch itself are there for the
    // callers to count.
    w.trace().record(true);
    w.setLog(std::make_unique<StdLog>(w.trace(), false));
    std::vector<CodeBuild::Scene> scenes{[withProgression](World& x) {
        x.createBuildObject("Launch").addComponent<LaunchScene>();
        if (withProgression) x.createBuildObject("Progression").addComponent<LevelManager>();
    }};
    for (int i = 1; i < 6; ++i)
        scenes.push_back([](World&) {});
    w.setBuild(std::make_shared<CodeBuild>(std::move(scenes)));
    w.loadScene(0);
    w.loadPending();
    w.frame(1.0 / 60);
}

TEST(LaunchSceneTest, OpensTheStoredLevelsSceneAndStoresOneForANewPlayer) {
    struct Case {
        std::optional<int> stored;
        int scene;
        int storedAfter;
    };
    for (Case c : {Case{std::nullopt, 1, 1}, Case{4, 4, 4}, Case{7, 2, 7}, Case{1, 1, 1}, Case{0, 1, 1},
                   Case{-2, 1, 1}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        auto store = SettingsStore::inMemory();
        // The world takes the store over, so the pointer for seeding it is fetched before the
        // move.
        SettingsStore* s = store.get();
        // Seeded before launchInto() turns the recording on, so this write is not among the ones
        // counted below.
        if (c.stored) s->setInt(Key::Level, *c.stored);
        World w({}, std::move(store));
        launchInto(w, false);
        EXPECT_EQ(w.currentSceneIndex(), c.scene);
        EXPECT_EQ(w.store().getInt(Key::Level), c.storedAfter);
        // Written only when there was no level to keep.
        std::size_t writes = 0;
        for (auto& e : w.trace().recorded())
            writes += e.event == "setting";
        // Stored 4 or 7 is left as it is and writes nothing; an absent level, 0 and -2 each cost
        // exactly one write, of the 1.
        EXPECT_EQ(writes, c.stored && *c.stored >= 1 ? 0u : 1u);
    }
}

// A store file as another program may leave it: a "Level" beyond the int range or a float.
class StoredLevelTest : public ::testing::Test {
protected:
    // mkdtemp replaces the six X in place, which is why the pattern is a string that can be
    // changed. Each test gets a folder of its own, removed with the fixture.
    StoredLevelTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sawfield-level-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~StoredLevelTest() override { std::filesystem::remove_all(folder); }
    // Makes a fresh store file and puts the row in through SQLite directly, since setInt() takes
    // an int and could write neither a float nor a number beyond its range. The value goes into
    // the statement unquoted, so 3.0 arrives as a number and not as text.
    std::unique_ptr<SettingsStore> storeHolding(const std::string& type, const std::string& value) {
        const std::string path = (folder / "settings.db").string();
        std::filesystem::remove(path);
        // The returned store is dropped at once, before the file is opened a second time below.
        SettingsStore::openFile(path); // makes the table
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const std::string sql = "INSERT INTO settings VALUES ('Level', '" + type + "', " + value + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        return SettingsStore::openFile(path);
    }
    std::filesystem::path folder;
};

// Values out of range are cut to the nearest int and fractions are dropped: 7.9 is read as 7 and
// opens scene (7 - 1) % 5 + 1 = 2. -4294967298 is read as the smallest int, which is below 1, so 1
// is kept and scene 1 opens.
TEST_F(StoredLevelTest, AValueBeyondTheIntOrOfTheOtherTypeKeepsTheProgressWithOneWarning) {
    struct Case {
        const char* type;
        const char* value;
        int kept;  // stored back as an int
        int scene; // ((kept - 1) mod 5) + 1, or 1 below 1
        const char* says;
    };
    const std::vector<Case> cases = {
        {"int", "4294967298", 2147483647, 2,
         "holds 4294967298, beyond the range of an int; read as 2147483647"},
        {"int", "-4294967298", 1, 1, "holds -4294967298, beyond the range of an int; read as -2147483648"},
        {"float", "3.0", 3, 3, "holds the float 3 where an int is expected; read as 3"},
        {"float", "7.9", 7, 2, "holds the float 7.9 where an int is expected; read as 7"},
        {"float", "1e300", 2147483647, 2,
         "holds the float 1e+300 where an int is expected; read as 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        auto store = storeHolding(c.type, c.value);
        SettingsStore* s = store.get();
        World w({}, std::move(store));
        // The progression is included so that the OnRetry below has a listener that reads the
        // level again.
        launchInto(w, true);
        EXPECT_EQ(w.currentSceneIndex(), c.scene);
        const StoredValue<int> after = s->readInt(Key::Level);
        EXPECT_EQ(after.value, c.kept);
        EXPECT_EQ(after.problem, ""); // mended: the next read is clean
        UIManager::OnRetry.raise();   // reads it again
        std::vector<std::string> warnings;
        for (auto& e : w.trace().recorded())
            if (e.event == "log") warnings.push_back(e.fields["message"]);
        // The launch and the retry both read the level, yet one warning is expected: the first
        // read must leave a proper int behind.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], std::string("the setting \"Level\" ") + c.says);
    }
}

} // namespace
} // namespace sf::test
