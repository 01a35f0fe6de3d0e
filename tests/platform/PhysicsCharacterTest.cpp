// The character controller: capsule sweeps that stop a skin short of what they meet, slide
// along it, and tell whether there is ground below.
#include "support/SceneFixture.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace sf::test {
namespace {

// Drives a capsule-shaped player through single move calls in a small room with a floor and one
// wall, and checks the returned collision flags, the grounded state and the resulting position.
// The constructor builds the room and hangs the controller on the player, so each test starts from
// the same pose, hovering half a unit up and touching nothing. Expected stops are computed from
// the controller's own radius and skin width, so they follow if those defaults change.
class PhysicsCharacterTest : public SceneFixture {
protected:
    PhysicsCharacterTest() {
        SceneObject& floor = object("floor"); // top face at y = 0
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>()->setSize({20, 1, 20});
        SceneObject& wall = object("wall"); // faces x = 2.5
        wall.transform().setPosition({3, 1, 0});
        wall.addComponent<BoxCollider>()->setSize({1, 4, 20});
        player.transform().setPosition({0, 0.5f, 0}); // capsule bottom half a unit up
        cc = player.addComponent<CharacterController>();
    }
    SceneObject& player = object("player");
    CharacterController* cc = nullptr;
};

TEST_F(PhysicsCharacterTest, FallsOntoTheFloorAndIsGrounded) {
    EXPECT_FALSE(cc->isGrounded());
    const int flags = cc->move({0, -2, 0});
    EXPECT_TRUE(flags & CollidedBelow);
    EXPECT_TRUE(cc->isGrounded());
    // The transform sits at the capsule's foot, so its resting height is the skin itself, not half
    // the capsule's height.
    EXPECT_NEAR(player.transform().position().y, cc->skinWidth, 0.02f); // a skin above the floor
    // Walking along the floor stays grounded and does not sink or climb.
    cc->move({1, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player.transform().position().x, 1, 1e-3f);
    EXPECT_NEAR(player.transform().position().y, cc->skinWidth, 0.02f);
}

TEST_F(PhysicsCharacterTest, HasNoGravityOfItsOwn) {
    player.transform().setPosition({0, 3, 0});
    const int flags = cc->move({1, 0, 0});
    EXPECT_EQ(flags, CollidedNone);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_EQ(player.transform().position().y, 3);
    EXPECT_NEAR(player.transform().position().x, 1, 1e-5f);
}

TEST_F(PhysicsCharacterTest, IsBlockedByAWallAndSlidesAlongIt) {
    int flags = cc->move({5, 0, 0});
    EXPECT_TRUE(flags & CollidedSides);
    // The wall's face is at x = 2.5; the capsule's axis stops one radius and one skin before it.
    const float stop = 2.5f - cc->radius - cc->skinWidth;
    EXPECT_NEAR(player.transform().position().x, stop, 0.02f);
    // The x part is blocked again while the whole z part survives as the slide.
    flags = cc->move({1, 0, 2});
    EXPECT_TRUE(flags & CollidedSides);
    EXPECT_NEAR(player.transform().position().x, stop, 0.02f);
    EXPECT_NEAR(player.transform().position().z, 2, 0.05f);
    cc->move({-1, 0, 0}); // leaving the wall is free
    EXPECT_NEAR(player.transform().position().x, stop - 1, 0.02f);
}

TEST_F(PhysicsCharacterTest, ReportsItsVelocityAndStaysStillWhenDisabled) {
    step(1, 0.02);
    cc->move({0.1f, 0, 0});
    // The move is divided by the frame time set by the step above: 0.1 / 0.02 gives 5 units a
    // second.
    EXPECT_NEAR(cc->velocity().x, 0.1f / 0.02f, 1e-2f);
    cc->setEnabled(false);
    EXPECT_EQ(cc->move({1, 0, 0}), CollidedNone);
    EXPECT_NEAR(player.transform().position().x, 0.1f, 1e-5f);
}

TEST_F(PhysicsCharacterTest, IsBlockedByBodiesButNotByTriggers) {
    SceneObject& crate = object("crate");
    crate.transform().setPosition({0, 1, 2});
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>()->setKinematic(true);
    SceneObject& zone = object("zone");
    zone.transform().setPosition({0, 1, -2});
    zone.addComponent<BoxCollider>()->setTrigger(true);
    cc->move({0, 0, 3});
    // The crate is centred at z = 2 and its near face is at 1.5.
    EXPECT_NEAR(player.transform().position().z, 1.5f - cc->radius - cc->skinWidth, 0.02f);
    cc->move({0, 0, -6});
    // The full 6 units are covered, straight through the zone around z = -2.
    EXPECT_NEAR(player.transform().position().z, 1.5f - cc->radius - cc->skinWidth - 6, 0.02f);
}

} // namespace
} // namespace sf::test
