// Hint timing: a hint opens from the next frame and closes after its time; overlapping
// routines share the one open hint.
#include "support/SceneFixture.h"

#include "frame/HintUntilAction.h"
#include "frame/Key.h"
#include "frame/LevelLabel.h"
#include "frame/TutorialManager.h"
#include "frame/TutorialTypes.h"
#include "platform/schedule/Scheduler.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"

namespace sf::test {
namespace {

class TutorialManagerTest : public SceneFixture {
protected:
    TutorialManagerTest() {
        SceneObject& holder = object("Tutorials");
        drag = &object(TutorialTypes::DragAndMove, &holder);
        swerve = &object(TutorialTypes::Swerve, &holder);
        drag->setActive(false);
        swerve->setActive(false);
        manager = holder.addComponent<TutorialManager>();
        step();
    }
    TutorialManager* manager = nullptr;
    SceneObject* drag = nullptr;
    SceneObject* swerve = nullptr;
};

TEST_F(TutorialManagerTest, HintShowsFromTheNextFrameAndHidesFourSecondsLater) {
    ASSERT_EQ(TutorialManager::Instance(), manager);
    TutorialManager::Instance()->OpenTutorial(TutorialTypes::DragAndMove, 4, 0);
    EXPECT_FALSE(drag->activeSelf());
    step();
    EXPECT_TRUE(drag->activeSelf());
    EXPECT_EQ(manager->tutorial.get(), drag);
    run(3.95);
    EXPECT_TRUE(drag->activeSelf());
    run(0.1);
    EXPECT_FALSE(drag->activeSelf());
    EXPECT_FALSE(manager->tutorial);
}

TEST_F(TutorialManagerTest, StartingTimeDelaysTheHint) {
    manager->OpenTutorial(TutorialTypes::Swerve, 1, 2);
    run(1.95);
    EXPECT_FALSE(swerve->activeSelf());
    run(0.1);
    EXPECT_TRUE(swerve->activeSelf());
    run(1.0);
    EXPECT_FALSE(swerve->activeSelf());
}

TEST_F(TutorialManagerTest, ASecondHintClosesTheFirstAndTheFirstRoutineEndsItEarly) {
    manager->OpenTutorial(TutorialTypes::DragAndMove, 4, 0);
    step();
    run(1.0);
    manager->OpenTutorial(TutorialTypes::Swerve, 4, 0);
    EXPECT_FALSE(drag->activeSelf()); // at once
    EXPECT_FALSE(swerve->activeSelf());
    step();
    EXPECT_TRUE(swerve->activeSelf());
    run(2.9); // about 3.9 s into the first routine's wait
    EXPECT_TRUE(swerve->activeSelf());
    run(0.15); // the first routine ends and closes whatever is open
    EXPECT_FALSE(swerve->activeSelf());
    EXPECT_FALSE(drag->activeSelf());
    run(1.5); // the second routine ends with nothing to close
    EXPECT_FALSE(swerve->activeSelf());
}

TEST_F(TutorialManagerTest, UnknownHintShowsNothingAndStillClosesTheOpenOne) {
    manager->OpenTutorial(TutorialTypes::DragAndMove, 4, 0);
    step();
    manager->OpenTutorial(TutorialTypes::SlideLeft, 4, 0);
    EXPECT_FALSE(drag->activeSelf());
    run(1.0);
    EXPECT_FALSE(manager->tutorial);
    EXPECT_FALSE(drag->activeSelf());
}

TEST_F(TutorialManagerTest, RoutinesEndWithTheManagersObject) {
    manager->OpenTutorial(TutorialTypes::DragAndMove, 4, 0);
    step();
    world.destroy(manager->object());
    run(5.0); // nothing runs on a destroyed object
    EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

// A hint stays until the player does what it teaches: a tap hint until a press outside the
// user interface (a press on a button teaches nothing), a drag hint until a press has moved
// far enough; shown again, it watches again.
TEST_F(TutorialManagerTest, AHintGoesAtTheFirstActionItTeaches) {
    SceneObject& canvas = object("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& button = object("Button", &canvas);
    button.transform().setPosition({100, 100, 0});
    button.addComponent<RectTransform>()->size = {100, 100};
    button.addComponent<Image>();
    struct Case {
        const char* name;
        float dragPixels;
        std::vector<std::pair<bool, Vec2>> pointer; // held, where; one frame each
        bool shownAfter;
    };
    const Case cases[] = {
        {"a tap on the field", 0, {{true, {500, 500}}, {false, {500, 500}}}, false},
        {"a tap on a button", 0, {{true, {100, 100}}, {false, {100, 100}}}, true},
        {"a short drag", 60, {{true, {500, 500}}, {true, {540, 500}}, {false, {540, 500}}}, true},
        {"a long drag", 60, {{true, {500, 500}}, {true, {540, 500}}, {true, {570, 500}}}, false},
        {"two short drags",
         60,
         {{true, {500, 500}}, {true, {540, 500}}, {false, {540, 500}}, {true, {560, 500}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& hint = object(std::string("Hint ") + c.name);
        hint.setActive(false);
        hint.addComponent<HintUntilAction>()->dragPixels = c.dragPixels;
        world.input().feed(false, {0, 0});
        step();
        hint.setActive(true);
        for (auto [held, at] : c.pointer) {
            world.input().feed(held, at);
            step();
        }
        EXPECT_EQ(hint.activeSelf(), c.shownAfter);
        world.input().feed(false, {0, 0});
        step();
        if (!c.shownAfter) { // opened again, it waits for the action again
            hint.setActive(true);
            step(3);
            EXPECT_TRUE(hint.activeSelf());
        }
    }
}

TEST_F(TutorialManagerTest, ALevelLabelNamesTheStoredLevelEachTimeItShows) {
    SceneObject& title = object("Title");
    title.setActive(false);
    title.addComponent<Text>();
    title.addComponent<LevelLabel>()->format = "Level {level} complete, {level} of {level}";
    title.setActive(true);
    EXPECT_EQ(title.getComponent<Text>()->text, "Level 1 complete, 1 of 1");
    title.setActive(false);
    world.store().setInt(Key::Level, 9999);
    title.setActive(true);
    EXPECT_EQ(title.getComponent<Text>()->text, "Level 9999 complete, 9999 of 9999");
}

} // namespace
} // namespace sf::test
