// Swerve movement: the drag phases, the clamp in both modes, a sideways speed that follows the
// finger whatever the frame rate, forward motion, gravity per frame, and the start event.
#include "frame/UIManager.h"
#include "movement/SwerveInput.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

class SwerveTest : public SceneFixture {
protected:
    SwerveTest() {
        SceneObject& ground = object("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>()->setSize({40, 1, 400});
        runner.transform().setPosition({0, 0.01f, 0});
        runner.addComponent<CharacterController>();
        swerve = runner.addComponent<SwerveInput>();
    }
    // Frames at `fps` with the finger held and moving at `pixelsPerSecond` after a press.
    void drag(float pixelsPerSecond, double seconds, int fps) {
        float x = 540;
        world.input().feed(true, {x, 500});
        world.frame(1.0 / fps);
        const int frames = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < frames; ++i) {
            x += pixelsPerSecond / static_cast<float>(fps);
            world.input().feed(true, {x, 500});
            world.frame(1.0 / fps);
        }
        world.input().feed(false, {x, 500});
        world.frame(1.0 / fps);
    }
    SceneObject& runner = object("Runner");
    SwerveInput* swerve;
};

TEST_F(SwerveTest, ADragHasAPressAHoldAndARelease) {
    world.input().feed(true, {500, 500});
    step();
    EXPECT_EQ(swerve->SwerveAmount(), 0); // pressed: only the reference is taken
    world.input().feed(true, {530, 500});
    step();
    EXPECT_EQ(swerve->SwerveAmount(), 30);
    step(); // held still
    EXPECT_EQ(swerve->SwerveAmount(), 0);
    world.input().feed(true, {520, 500});
    step();
    EXPECT_EQ(swerve->SwerveAmount(), -10);
    world.input().feed(false, {520, 500});
    step();
    EXPECT_EQ(swerve->SwerveAmount(), 0);
    EXPECT_EQ(swerve->swerveAmount.y, 0);
    EXPECT_EQ(swerve->swerveAmount.z, 0);
}

TEST_F(SwerveTest, TheSidewaysSpeedFollowsTheFingerWhateverTheFrameRate) {
    swerve->speedInXAxis = 0.1f;
    swerve->speedInZAxis = 5;
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(fps);
        runner.transform().setPosition({0, 0.01f, 0});
        const double start = world.time();
        drag(600, 1, fps); // 600 px in a second: 600 × 0.1 × 0.02 = 1.2 units
        EXPECT_NEAR(runner.transform().position().x, 1.2, 1e-3);
        // Forward at 5 units per second, finger or not.
        EXPECT_NEAR(runner.transform().position().z, 5 * (world.time() - start), 1e-3);
    }
}

TEST_F(SwerveTest, TheClampHoldsTheSidewaysCoordinateAtBInBothModes) {
    struct Case {
        bool pathFollower;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.pathFollower ? "path follower" : "normal");
        World w;
        SceneObject& o = w.createObject("Runner");
        o.addComponent<CharacterController>();
        auto* s = o.addComponent<SwerveInput>();
        s->isPathFollower = c.pathFollower;
        s->isClampX = true;
        s->clampingBoundaryInX = 3;
        // Normal: 55 px × 1 × 0.02 = 1.1 units from 2.9 would reach 4. Path: the spring's first
        // step goes a small part of a very long way.
        s->speedInXAxis = c.pathFollower ? 10000 : 1;
        o.transform().setPosition(c.pathFollower ? Vec3(0, 2.9f, 0) : Vec3(2.9f, 0, 0));
        w.input().feed(true, {500, 500});
        w.frame(1.0 / 60);
        w.input().feed(true, {555, 500});
        w.frame(1.0 / 60);
        const Vec3 p = o.transform().localPosition();
        if (c.pathFollower) {
            EXPECT_EQ(p.y, 3);
            EXPECT_EQ(p.x, 0); // sideways is local y; nothing moves it forward
            EXPECT_EQ(p.z, 0);
        } else {
            EXPECT_EQ(p.x, 3);
        }
        w.input().feed(true, {455, 500}); // and the other side
        for (int i = 0; i < 30; ++i) {
            w.input().feed(true, {455.0f - 100 * i, 500});
            w.frame(1.0 / 60);
        }
        EXPECT_EQ(c.pathFollower ? o.transform().localPosition().y : o.transform().position().x, -3);
    }
}

TEST_F(SwerveTest, GravityTakesNinePointEightPhysicsStepsOffEveryFrameUntilGrounded) {
    runner.transform().setPosition({0, 20, 0});
    swerve->speedInYAxis = -1;
    step(3); // gravity off: the vertical speed stays
    EXPECT_EQ(swerve->verticalSpeed, 0);
    swerve->applyGravity = true;
    for (int fps : {30, 120}) {
        const float before = swerve->verticalSpeed;
        for (int i = 0; i < 4; ++i)
            world.frame(1.0 / fps);
        EXPECT_NEAR(swerve->verticalSpeed, before - 4 * 9.8f * 0.02f, 1e-4) << fps;
    }
    run(5); // falls onto the ground
    EXPECT_LT(runner.transform().position().y, 0.2f);
    EXPECT_EQ(swerve->verticalSpeed, -1);
}

TEST_F(SwerveTest, RotateTurnsTowardsTheDragAndBackTowardsPlusZ) {
    swerve->isRotate = true;
    swerve->speedInXAxis = 0.01f;
    world.input().feed(true, {500, 500});
    step();
    world.input().feed(true, {520, 500});
    step();
    // Towards (20, y, z + 1), by dt × 5 of the way in one frame.
    EXPECT_GT(runner.transform().eulerAngles().y, 1);
    EXPECT_LT(runner.transform().eulerAngles().y, 90);
    const float turned = runner.transform().eulerAngles().y;
    step(); // held still: back towards +z
    EXPECT_LT(runner.transform().eulerAngles().y, turned);
    run(3);
    EXPECT_LT(angleBetween(runner.transform().rotation(), identityQuat()), 0.1f);
}

// A turn is traced when it starts and each time it goes the other way, not every frame of it.
TEST_F(SwerveTest, ATurningCharacterTracesEachTurnTheOtherWay) {
    swerve->isRotate = true;
    swerve->speedInXAxis = 0.01f;
    const float xs[] = {500, 520, 540, 540, 560, 530, 510, 530};
    for (float x : xs) {
        world.input().feed(true, {x, 500});
        step();
    }
    std::vector<std::string> turns;
    for (const TraceEvent& e : events("character_turn"))
        turns.push_back(e.fields["towards"].get<std::string>());
    EXPECT_EQ(turns, (std::vector<std::string>{"right", "left", "right"}));
}

TEST_F(SwerveTest, TheStartEventEnablesTheFirstSwerve) {
    swerve->setEnabled(false);
    runner.transform().setPosition({0, 0.01f, 0});
    swerve->speedInZAxis = 5;
    step(3);
    EXPECT_NEAR(runner.transform().position().z, 0, 1e-6);
    UIManager::OnStart.raise();
    EXPECT_TRUE(swerve->enabled());
    step(6);
    EXPECT_GT(runner.transform().position().z, 0.3f);
}

} // namespace
} // namespace sf::test
