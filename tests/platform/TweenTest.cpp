// Tweens: easing curves, the values a tween sets over time, loops, completion and kills,
// and what completion callbacks may do.
#include "support/SceneFixture.h"

#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Tween.h"

#include <cmath>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// Checks the easing curves as plain functions of progress, then runs tweens through whole frames
// of a headless world. A test starts tweens on the scheduler, steps some frames and compares the
// transform with the value the curve gives at that time. The default step is 1/60 s, so 30 frames
// are half a second and most expected values follow from frame counts. Completion callbacks append
// to one shared list, so a single comparison shows which ran, in what order and in which frame.
constexpr float kTol = 1e-4f;

void expectNear(const Vec3& actual, const Vec3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// --- easing -------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// The expected values come from each curve's formula, worked out by hand: InOutQuad at 0.25 is 2 *
// 0.25^2 = 0.125, and OutExpo at 0.5 is 1 - 2^-5 = 0.96875.
TEST(EaseTest, KnownValues) {
    // Weights the cubic and square terms of the back curve. At 0.5 they give 0.3377 - 0.4254 =
    // -0.0877, so a tween with this ease first moves away from its target.
    const float c1 = 1.70158f;
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 1 - 0.03125f},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, (c1 + 1) * 0.125f - c1 * 0.25f}, // dips below 0 on the way
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f}, // first touch of the floor
        {Ease::InBounce, 0.5f, 1 - 0.765625f},
        {Ease::OutElastic, 0.5f, 1 + std::pow(2.0f, -5.0f) * std::sin(4.25f * 2 * 3.14159265f / 3)},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveRunsFromZeroToOneWithoutJumps) {
    // Walks the enum by number, so it relies on Linear being the first curve, InOutBounce the last
    // and no gaps between. A curve placed outside that range would go untested.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        // The ends are compared exactly, unlike the points beside them: a rounding error at 1
        // would leave a value just short of its target.
        EXPECT_EQ(evaluateEase(e, 0), 0.0f) << "ease " << i;
        EXPECT_EQ(evaluateEase(e, 1), 1.0f) << "ease " << i;
        // Near the ends and across the middle of the in-out forms the curve is continuous.
        EXPECT_NEAR(evaluateEase(e, 1e-4f), 0.0f, 0.02f) << "ease " << i;
        // The tolerance has to allow for steep but continuous curves: InCirc is still about 0.014
        // below 1 when t is only 0.0001 short of it.
        EXPECT_NEAR(evaluateEase(e, 1 - 1e-4f), 1.0f, 0.02f) << "ease " << i;
        // InOutCirc is the steep one here, going from about 0.49 to 0.51 across these two points.
        // A real mismatch between the two halves would exceed 0.05.
        EXPECT_NEAR(evaluateEase(e, 0.5f - 1e-4f), evaluateEase(e, 0.5f + 1e-4f), 0.05f) << "ease " << i;
    }
}

TEST(EaseTest, InOutCurvesPassThroughTheMiddle) {
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
        EXPECT_NEAR(evaluateEase(e, 0.5f), 0.5f, 1e-5f) << "ease " << static_cast<int>(e);
}

// --- tweens -------------------------------------------------------------------------------

class TweenTest : public SceneFixture {
protected:
    TweenTest() : target(object("target").transform()) {}
    Scheduler& scheduler() { return world.scheduler(); }
    // The label is copied into the callback, which outlives this call. The frame number is read
    // when the callback runs, not when it is made, so it tells when the tween ended.
    std::function<void()> record(std::string label) {
        return [this, label] { done.push_back(label + "@" + std::to_string(world.frameCount())); };
    }
    Transform& target;
    std::vector<std::string> done; // completions as "<label>@<frame>"
};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
    Transform& linear = object("linear").transform();
    // The target is moved to y = 5 only after this call. Had the tween read its start on the first
    // pass, y would still be 1.25 at half time instead of 0.
    scheduler().tweenPosition(target, Vec3(10, 0, 0), 1.0f);
    scheduler().tweenPosition(linear, Vec3(10, 0, 0), 1.0f).setEase(Ease::Linear);
    target.setPosition(Vec3(0, 5, 0)); // the start was taken when the tween was made
    step(30);
    expectNear(target.position(), Vec3(7.5f, 0, 0));
    expectNear(linear.position(), Vec3(5, 0, 0));
    step(30);
    // Exact comparison on purpose: the last pass has to leave the given end value itself, not a
    // sum that rounds close to it.
    EXPECT_EQ(target.position(), Vec3(10, 0, 0));
    EXPECT_EQ(linear.position(), Vec3(10, 0, 0));
    EXPECT_EQ(scheduler().tweenCount(target), 0u);
}

// The parent's offset and scale separate world values from local ones. Local (1, 2, 3) under it is
// world (102, 4, 6), so a tween working in the wrong space misses its target.
TEST_F(TweenTest, EachKindEndsOnItsTarget) {
    SceneObject& parent = object("parent");
    parent.transform().setPosition(Vec3(100, 0, 0));
    parent.transform().setLocalScale(Vec3(2));
    Transform& world_ = object("world", &parent).transform();
    Transform& local = object("local", &parent).transform();
    Transform& scale = object("scale", &parent).transform();
    Transform& axes = object("axes").transform();
    axes.setPosition(Vec3(1, 2, 3));
    scheduler().tweenPosition(world_, Vec3(1, 2, 3), 0.5f);
    scheduler().tweenLocalPosition(local, Vec3(1, 2, 3), 0.5f);
    scheduler().tweenScale(scale, Vec3(0.5f), 0.5f);
    // Two single-axis tweens share one transform, and each may write only its own axis. Writing
    // back a whole stored position would undo the other's progress and the y set halfway.
    scheduler().tweenMoveX(axes, -4, 0.5f);
    scheduler().tweenMoveZ(axes, 9, 0.5f);
    step(15);
    axes.setPosition(Vec3(axes.position().x, 7, axes.position().z)); // y is nobody's: it stays
    step(15);
    expectNear(world_.position(), Vec3(1, 2, 3));
    expectNear(local.localPosition(), Vec3(1, 2, 3));
    expectNear(local.position(), Vec3(102, 4, 6));
    expectNear(scale.localScale(), Vec3(0.5f));
    expectNear(axes.position(), Vec3(-4, 7, 9));
}

// The tween started first ends last, so completions follow end time. The two that end together in
// frame 15 complete in the order they were started.
TEST_F(TweenTest, CompletionsRunInTheOrderTheTweensEnd) {
    Transform& other = object("other").transform();
    scheduler().tweenPosition(target, Vec3(1), 0.5f).onComplete(record("slow"));
    scheduler().tweenScale(other, Vec3(2), 0.25f).onComplete(record("fast"));
    scheduler().tweenScale(target, Vec3(2), 0.25f).onComplete(record("fast2"));
    run(1.0);
    EXPECT_EQ(done, (std::vector<std::string>{"fast@15", "fast2@15", "slow@30"}));
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheTransformWithoutCompletion) {
    Transform& other = object("other").transform();
    scheduler().tweenPosition(target, Vec3(10, 0, 0), 1.0f).setEase(Ease::Linear).onComplete(record("move"));
    scheduler().tweenScale(target, Vec3(3), 1.0f).onComplete(record("scale"));
    // A tween on another transform runs on past the kill, and its completion at frame 60 proves
    // that the kill is limited to one transform.
    scheduler().tweenScale(other, Vec3(3), 1.0f).onComplete(record("other"));
    step(30);
    scheduler().killTweens(target);
    EXPECT_EQ(scheduler().tweenCount(target), 0u);
    EXPECT_EQ(scheduler().tweenCount(other), 1u);
    const Vec3 where = target.position();
    run(2.0);
    EXPECT_EQ(target.position(), where);
    EXPECT_NEAR(where.x, 5, kTol);
    EXPECT_EQ(done, std::vector<std::string>{"other@60"});
}

TEST_F(TweenTest, EndlessLoopRestartsFromTheStartValue) {
    target.setPosition(Vec3(1, 3, 2));
    scheduler().tweenMoveY(target, 23, 5.0f).setEase(Ease::Linear).setLoops(-1).onComplete(record("never"));
    // One frame before the 300-frame loop ends, y has to be near its top at about 22.93. The next
    // frame wraps it to 3, and the end value 23 is not held for a frame.
    step(299);
    EXPECT_NEAR(target.position().y, 3 + 20 * 299.0f / 300, kTol);
    step(1); // 5 s: back at the start
    EXPECT_NEAR(target.position().y, 3, kTol);
    step(150);
    EXPECT_NEAR(target.position().y, 13, kTol);
    run(60.0); // twelve more loops without drift
    EXPECT_NEAR(target.position().y, 13, 1e-3f);
    // Multiplying by (1, 0, 1) blanks the moving y, leaving x and z to be compared with the values
    // they had before the tween.
    expectNear(target.position() * Vec3(1, 0, 1), Vec3(1, 0, 2));
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(scheduler().tweenCount(target), 1u);
}

TEST_F(TweenTest, EndlessLoopKeepsItsPeriodWhenFramesStraddleTheRestart) {
    scheduler().tweenMoveX(target, 10, 1.0f).setEase(Ease::Linear).setLoops(-1);
    // Four steps of 0.3 s overshoot the first loop by 0.2 s, and that rest has to carry over.
    // Restarting the clock at zero would give x = 0 here and shift each later loop.
    step(4, 0.3); // 1.2 s: 0.2 s into the second loop
    EXPECT_NEAR(target.position().x, 2, kTol);
    step(1, 2.5); // 3.7 s: several restarts within one frame
    EXPECT_NEAR(target.position().x, 7, kTol);
}

TEST_F(TweenTest, CountedLoopsCompleteOnceAfterTheLast) {
    scheduler().tweenMoveX(target, 6, 0.5f).setEase(Ease::Linear).setLoops(3).onComplete(record("loops"));
    // 45 frames are 0.75 s, which is one whole loop of 0.5 s and half of the next, so x is 3.
    // Three loops last 1.5 s, hence the completion at frame 90.
    step(45);
    EXPECT_NEAR(target.position().x, 3, kTol); // halfway through the third loop
    EXPECT_TRUE(done.empty());
    run(2.0);
    EXPECT_EQ(done, std::vector<std::string>{"loops@90"});
    EXPECT_EQ(target.position().x, 6);
}

// The hop height is added to a straight path from the origin. At a quarter of the time the path is
// at (2.5, 0.5, -1) and the first of two hops adds its full 5 to y.
TEST_F(TweenTest, JumpHopsOverItsPathAndLandsOnTheTarget) {
    const Vec3 to(10, 2, -4);
    scheduler().tweenJump(target, to, 5, 2, 1.0f).setEase(Ease::Linear);
    step(15); // the top of the first hop
    expectNear(target.position(), Vec3(2.5f, 0.5f + 5, -1));
    step(15); // touching down between the hops
    expectNear(target.position(), Vec3(5, 1, -2));
    step(15);
    expectNear(target.position(), Vec3(7.5f, 1.5f + 5, -3));
    step(15);
    EXPECT_EQ(target.position(), to);
}

TEST_F(TweenTest, RotationTurnsTheShortWay) {
    target.setEulerAngles(Vec3(0, 350, 0));
    scheduler().tweenRotation(target, Vec3(0, 10, 0), 1.0f).setEase(Ease::Linear);
    // A quarter of the 20 degrees from 350 to 10 gives 355. Interpolating the plain numbers would
    // give 265.
    step(15);
    EXPECT_NEAR(target.eulerAngles().y, 355, 0.01f);
    step(15); // through 0, not back through 180
    // Compared as rotations, since an Euler angle at this point could read as either 0 or 360.
    EXPECT_LT(angleBetween(target.rotation(), identityQuat()), 0.01f);
    step(30);
    EXPECT_NEAR(target.eulerAngles().y, 10, 0.01f);
    EXPECT_NEAR(target.eulerAngles().x, 0, 0.01f);
}

TEST_F(TweenTest, TweenOfADestroyedTransformEndsSilently) {
    SceneObject& doomed = object("doomed");
    scheduler().tweenPosition(doomed.transform(), Vec3(1), 1.0f).onComplete(record("doomed"));
    step(10);
    world.destroy(doomed);
    // Runs well past the moment the tween would have ended, so a late callback would show up in
    // the list.
    run(2.0);
    EXPECT_TRUE(done.empty());
}

// With no duration there is no progress to divide out, yet the tween still waits for a pass: the
// value and the callback both arrive in frame 1, not inside the call that makes it.
TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstPass) {
    scheduler().tweenScale(target, Vec3(4), 0).onComplete(record("now"));
    EXPECT_EQ(target.localScale(), Vec3(1)); // not before the pass
    step(1);
    EXPECT_EQ(target.localScale(), Vec3(4));
    EXPECT_EQ(done, std::vector<std::string>{"now@1"});
}

// Callbacks run inside the scheduler's pass over its tweens, so they may remove tweens not yet
// reached and add new ones without upsetting that pass.
TEST_F(TweenTest, CompletionMayKillOthersAndStartNewTweens) {
    Transform& other = object("other").transform();
    // Ends in the same pass as "first", after it: killed by first's callback before it ends.
    scheduler().tweenPosition(target, Vec3(1, 0, 0), 0.25f).onComplete([&] {
        done.push_back("first");
        scheduler().killTweens(other);
        scheduler().killTweens(target); // its own transform: nothing left to kill but harmless
        Tween& next = scheduler().tweenPosition(target, Vec3(1, 8, 0), 0.25f);
        next.setEase(Ease::Linear).onComplete(record("next"));
    });
    scheduler().tweenScale(other, Vec3(2), 0.25f).onComplete(record("killed"));
    step(15);
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_EQ(target.position(), Vec3(1, 0, 0)); // the new tween waits for the next pass
    EXPECT_EQ(scheduler().tweenCount(target), 1u);
    EXPECT_EQ(scheduler().tweenCount(other), 0u);
    // The kill came before this tween's own turn in frame 15, so its end value was never written.
    EXPECT_NE(other.localScale(), Vec3(2));
    step(1);
    // Its first pass is frame 16, so it has run one of its 15 frames: 8 / 15 of the way up. It
    // therefore ends in frame 30.
    expectNear(target.position(), Vec3(1, 8.0f / 15, 0));
    step(14);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "next@30"}));
    EXPECT_EQ(target.position(), Vec3(1, 8, 0));
}

} // namespace
} // namespace sf::test
