// What drawing between physics steps reads: a body's pose before the last step, valid only
// for that step and while nothing has moved the body since, and how far the game time is
// past the step.
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/World.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(DrawPoseTest, AFallingBodyKeepsItsPoseBeforeTheLastStepUntilSomethingMovesIt) {
    World world;
    SceneObject& ball = world.createObject("Ball");
    ball.transform().setPosition({0, 10, 0});
    ball.addComponent<SphereCollider>();
    RigidBody& body = *ball.addComponent<RigidBody>();
    for (int i = 0; i < 10; ++i)
        world.frame(0.02);
    world.frame(0.03); // one step and half a step over
    EXPECT_NEAR(world.stepRemainder(), 0.5, 1e-6);
    const RigidBody::StepPose& before = body.poseBeforeStep();
    EXPECT_EQ(before.step, world.physics().stepCount());
    EXPECT_EQ(before.version, ball.transform().version());
    EXPECT_GT(before.position.y, ball.transform().position().y) << "it falls: the step took it lower";

    world.frame(0.005); // no step: the pose stays the last step's, the remainder grows
    EXPECT_EQ(before.step, world.physics().stepCount());
    EXPECT_NEAR(world.stepRemainder(), 0.75, 1e-6);

    ball.transform().setPosition({3, 3, 0}); // moved by code: drawing must not blend from the old place
    EXPECT_NE(before.version, ball.transform().version());
}

} // namespace
} // namespace sf
