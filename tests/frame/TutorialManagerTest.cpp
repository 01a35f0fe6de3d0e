// Hint timing: a hint opens from the next frame and closes after its time; overlapping
// routines share the one open hint.
#include "support/SceneFixture.h"

#include "frame/TutorialManager.h"
#include "frame/TutorialTypes.h"
#include "platform/schedule/Scheduler.h"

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

} // namespace
} // namespace sf::test
