// The idle character and its joystick walk on the real physics: the released flag one frame
// late, the height pin, money pickups, the zone latch and the ball stack.
#include "movement/HubFixture.h"

#include "frame/TutorialManager.h"

#include <cmath>

namespace sf::test {
namespace {

constexpr float kFrameTurn = 720.0f / 60.0f; // degrees per frame at rotSpeed 720

class IdleCharacterTest : public HubFixture {
protected:
    float yaw() const { return player->transform().eulerAngles().y; }
    int count(const char* event) const { return static_cast<int>(events(event).size()); }
};

TEST_F(IdleCharacterTest, StaysStillUntilTheLevelStartsThenOpensDragAndMove) {
    SceneObject& hints = root("Hints");
    hints.addComponent<TutorialManager>();
    world.createBuildObject("DragAndMove", &hints.transform()).setActive(false);
    push({1, 0});
    world.store().setFloat("Money", 0);
    for (SceneObject* o : {player, &hints})
        world.awaken(*o);
    step(10);
    EXPECT_FLOAT_EQ(player->transform().position().x, 0); // disabled until OnStart
    UIManager::OnStart.raise();
    step(2);
    EXPECT_GT(player->transform().position().x, 0);
    EXPECT_TRUE(hints.transform().find("DragAndMove")->object().activeSelf());
    run(4.1);
    EXPECT_FALSE(hints.transform().find("DragAndMove")->object().activeSelf());
}

TEST_F(IdleCharacterTest, TheReleasedFlagAndTheAnimationFollowTheStickOneFrameLate) {
    start();
    EXPECT_EQ(animatorChanges(), std::vector<std::string>{"Idle=1"}); // released at first
    world.trace().clearRecorded();
    push({1, 0});
    step(); // still counted as released: no turn, no Walk; the flag drops at the end
    EXPECT_FALSE(control->isRelase);
    EXPECT_NEAR(yaw(), 0, 1e-3);
    EXPECT_TRUE(animatorChanges().empty());
    step();
    EXPECT_EQ(animatorChanges(), (std::vector<std::string>{"Idle=0", "Walk=1"}));
    EXPECT_NEAR(yaw(), kFrameTurn, 1e-3);
    step(10);
    EXPECT_NEAR(yaw(), 90, 1e-3); // rotate-towards never overshoots
    world.trace().clearRecorded();
    push({0, 0});
    step(); // the first frame after release still walks and turns one step towards +z
    EXPECT_TRUE(control->isRelase);
    EXPECT_TRUE(animatorChanges().empty());
    EXPECT_NEAR(yaw(), 90 - kFrameTurn, 1e-3);
    step(3);
    EXPECT_EQ(animatorChanges(), (std::vector<std::string>{"Walk=0", "Idle=1"}));
    EXPECT_NEAR(yaw(), 90 - kFrameTurn, 1e-3);
}

TEST_F(IdleCharacterTest, ATinyValueCountsAsPushedAndSpeedZeroOnlyTurns) {
    control->movSpeed = 0;
    start();
    push({0, -1e-4f});
    step(3);
    EXPECT_FALSE(control->isRelase);
    EXPECT_TRUE(animator->getBool("Walk"));
    EXPECT_NEAR(angleBetween(player->transform().rotation(), identityQuat()), kFrameTurn * 2, 1e-2);
    EXPECT_EQ(player->transform().position(), Vec3(0, JoystickControl::kHeight, 0));
}

TEST_F(IdleCharacterTest, TheHeightIsPinnedAt32WhateverTheControllerDid) {
    player->transform().setPosition({0, 7, 0});
    start();
    EXPECT_FLOAT_EQ(player->transform().position().y, JoystickControl::kHeight);
    push({0.6f, 0.8f});
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_FLOAT_EQ(player->transform().position().y, JoystickControl::kHeight);
    }
    EXPECT_NEAR(player->transform().position().x, 0.6f * kSpeed * 30 / 60, 0.05);
}

TEST_F(IdleCharacterTest, MoneyIsCollectedWhileWalkingAndOneCoinCreditsTheWallet) {
    SceneObject& pickup =
        area("Money", Tags::Money, {2, JoystickControl::kHeight + 1, 0}, {0.5f, 0.5f, 0.5f});
    Ref<SceneObject> pickupRef(&pickup);
    start(10);
    push({1, 0});
    run(0.6);
    ASSERT_EQ(count("money_collected"), 1);
    EXPECT_TRUE(pickupRef.expired());
    EXPECT_EQ(events("haptic").at(0).fields["kind"], 4); // light
    run(1.1);
    EXPECT_FLOAT_EQ(wallet->money(), 15);
}

TEST_F(IdleCharacterTest, AStopInAZoneRequestsOnePaymentUntilTheStickIsPushedAgain) {
    BuyNewArea& garden = zone("Garden", {0, 3, 0}, 1000);
    start(5);
    run(0.5);
    Image* bg = world.find("Garden/Canvas/ImageBg")->getComponent<Image>();
    EXPECT_NEAR(bg->color.a, 200.0f / 255, 1e-6);
    EXPECT_EQ(count("zone_refused"), 1);
    run(2);
    EXPECT_EQ(count("zone_refused"), 1); // the latch holds during the stop
    EXPECT_FALSE(garden.isOpenProcess);
    push({1e-4f, 0}); // pushed and released inside the zone: another request
    step(2);
    push({0, 0});
    step(3);
    EXPECT_EQ(count("zone_refused"), 2);
    push({1, 0}); // walks out
    run(1);
    EXPECT_NEAR(bg->color.a, 100.0f / 255, 1e-6);
    EXPECT_FALSE(character->onProcess);
}

TEST_F(IdleCharacterTest, StandingAtTheShelfStacksSixBallsAtLeast03sApartThenShowsFull) {
    area("ShelfArea", Tags::RafBallArea, {0, 3, 0});
    start();
    run(2.5);
    const auto taken = events("ball_taken");
    ASSERT_EQ(taken.size(), 6u);
    for (std::size_t i = 1; i < taken.size(); ++i) {
        EXPECT_GT(taken[i].t - taken[i - 1].t, 0.3);
        EXPECT_LT(taken[i].t - taken[i - 1].t, 0.34);
    }
    for (int i = 0; i < kShelfBalls; ++i)
        EXPECT_EQ(shelf->rafBalls[static_cast<std::size_t>(i)]->activeSelf(), i >= 6) << i;
    EXPECT_EQ(count("stack_full"), 1);
    EXPECT_TRUE(character->fullText->activeSelf());
    // Each ball joined at the stack point's height plus 7.6 local units per ball, and keeps it.
    const float h = stackPoint->transform().position().y;
    for (std::size_t n = 1; n <= 6; ++n) {
        SceneObject* ball = character->stackingBallList[n - 1].get();
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->transform().parent(), nullptr);
        EXPECT_NEAR(ball->transform().position().y, h + 0.1f * (h + 7.6f * static_cast<float>(n)), 1e-3) << n;
        EXPECT_EQ(ball->getComponent<BallMovement>()->index, static_cast<int>(n));
    }
    push({1, 0}); // leaving hides the notice; the balls trail, the top one furthest behind
    run(0.8);
    EXPECT_FALSE(character->fullText->activeSelf());
    const float lead = stackPoint->transform().position().x;
    const float first = character->stackingBallList[0]->transform().position().x;
    const float top = character->stackingBallList[5]->transform().position().x;
    EXPECT_LT(top, first);
    EXPECT_LT(first, lead);
    EXPECT_GT(top, 0);
}

TEST_F(IdleCharacterTest, TakenBallsComeBackEverySixSecondsInReverseListOrder) {
    area("ShelfArea", Tags::RafBallArea, {0, 3, 0});
    character->maxBallCount = 3;
    start();
    run(2);
    ASSERT_EQ(count("ball_taken"), 3);
    push({1, 0}); // away from the shelf
    run(12.5);
    const auto refills = events("shelf_refill");
    ASSERT_EQ(refills.size(), 2u);
    EXPECT_EQ(refills[0].fields["ball"], "Ball2");
    EXPECT_EQ(refills[1].fields["ball"], "Ball1");
    EXPECT_NEAR(refills[0].t, 6.0, 0.02);
    EXPECT_NEAR(refills[1].t - refills[0].t, 6.0, 0.02);
    EXPECT_TRUE(shelf->rafBalls[2]->activeSelf());
    EXPECT_FALSE(shelf->rafBalls[0]->activeSelf());
}

TEST_F(IdleCharacterTest, AShelfWithNoBallLeftStillSpacesTheRequests) {
    area("ShelfArea", Tags::RafBallArea, {0, 3, 0});
    character->maxBallCount = 20;
    start();
    run(3.5);
    EXPECT_EQ(count("ball_taken"), kShelfBalls); // then nothing is left to give
    EXPECT_EQ(character->stackingBallList.size(), static_cast<std::size_t>(kShelfBalls));
}

class BallJoinTest : public HubFixture, public ::testing::WithParamInterface<double> {};

// The join tween and the detach both take 0.25 s; at any frame rate the ball keeps the height
// the tween reached, above the point where the character stood.
TEST_P(BallJoinTest, AStackedBallKeepsItsJoinHeightAtAnyFrameRate) {
    area("ShelfArea", Tags::RafBallArea, {0, 3, 0});
    character->maxBallCount = 3;
    start();
    run(1.6, GetParam());
    ASSERT_EQ(character->stackingBallList.size(), 3u);
    const Vec3 point = stackPoint->transform().position();
    for (std::size_t n = 1; n <= 3; ++n) {
        const Transform& ball = character->stackingBallList[n - 1]->transform();
        EXPECT_EQ(ball.parent(), nullptr);
        EXPECT_NEAR(ball.position().y, point.y + 0.1f * (point.y + 7.6f * static_cast<float>(n)), 1e-3) << n;
        EXPECT_NEAR(ball.position().x, point.x, 0.05) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BallJoinTest,
                         ::testing::Values(1.0 / 30, 1.0 / 40, 1.0 / 50, 1.0 / 60, 1.0 / 144));

std::vector<std::string> warnings(const std::vector<TraceEvent>& logs) {
    std::vector<std::string> out;
    for (auto& e : logs)
        if (e.fields["level"] == "warning") out.push_back(e.fields["message"]);
    return out;
}

TEST_F(IdleCharacterTest, WithoutTheJoystickOrTheStackPointItSaysSoOnceAndGoesOn) {
    world.find("Canvas/Joystick")->setTag("Untagged");
    stackPoint->setName("Elsewhere");
    area("ShelfArea", Tags::RafBallArea, {0, 3, 0});
    start();
    run(2);
    const auto said = warnings(events("log"));
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("\"MoneyStackPoint\""), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("tagged \"FloatingJoystick\""), std::string::npos) << said[1];
    EXPECT_EQ(player->transform().position(), Vec3(0, JoystickControl::kHeight, 0));
    EXPECT_TRUE(character->stackingBallList.empty()); // nowhere to stack
}

// A zone that cannot serve its tag, nor show its highlight, says each once however often the
// character asks it, and each such zone says it for itself.
TEST_F(IdleCharacterTest, AZoneWithoutItsPartsSaysEachOnceAZone) {
    area("Fast", Tags::UpgradeSpeed, {0, 3, 0});
    area("Faster", Tags::UpgradeSpeed, {12, 3, 0});
    start();
    run(0.5);
    push({1e-4f, 0}); // pushed and released inside the zone: asked again
    step(2);
    push({0, 0});
    run(0.5);
    push({1, 0}); // walks to the second zone
    run(2);
    push({0, 0});
    run(0.5);
    std::vector<std::string> expected;
    for (const std::string zone : {"Fast", "Faster"}) {
        expected.push_back(zone + ": IdleCharacter: expected an Image on \"Canvas/ImageBg\" of the zone");
        expected.push_back(zone + ": IdleCharacter: a zone tagged \"UpgradeSpeed\" needs an UpgradeArea");
    }
    EXPECT_EQ(warnings(events("log")), expected);
}

} // namespace
} // namespace sf::test
