/*
 * Hands out clones of a fixed row of shelf balls: GetBall copies the first active one and hides
 * the original, and onFrame shows hidden ones again one at a time. The clone joins the stack as a
 * child of the stack point, lifted by a tween, until SetNull detaches it and BallMovement alone
 * moves it.
 */
#include "movement/BallDistributorManager.h"

#include "movement/BallMovement.h"
#include "movement/IdleCharacter.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

namespace sf {

namespace {
bool available(const Ref<SceneObject>& ball) {
    return ball && ball->activeInHierarchy();
}
// Not the plain opposite of available: an empty reference is neither, so both the pickup and the
// refill skip it.
bool taken(const Ref<SceneObject>& ball) {
    return ball && !ball->activeInHierarchy();
}
} // namespace

void BallDistributorManager::describe(Fields& f) {
    f.field("rafBalls", rafBalls);
}

void BallDistributorManager::onSceneStart() {
    idleMoneyManager = world().findComponent<IdleCharacter>();
    if (!idleMoneyManager)
        world().log().warning(object().path() +
                              ": BallDistributorManager: the scene has no IdleCharacter to hand balls to");
}

void BallDistributorManager::onFrame() {
    bool anyTaken = false;
    for (const auto& ball : rafBalls)
        anyTaken = anyTaken || taken(ball);
    if (!anyTaken) return;
    // The wait runs from the last refill, not from the taking: after a refill at 10 s, a ball
    // taken at 20 s is back at the next check.
    if (world().time() - lastInstantiateTime < kRefillSeconds - 1e-5) return; // 6 s exactly is enough
    RafBallActive();
}

void BallDistributorManager::RafBallActive() {
    // With the first two of three balls hidden, the second returns first.
    for (auto it = rafBalls.rbegin(); it != rafBalls.rend(); ++it)
        if (taken(*it)) {
            SceneObject& ball = **it;
            ball.setActive(true);
            lastInstantiateTime = static_cast<float>(world().time());
            world().trace().emit("shelf_refill", {{"ball", ball.name()}});
            return;
        }
}

void BallDistributorManager::GetBall() {
    SceneObject* shelfBall = nullptr;
    for (const auto& ball : rafBalls)
        if (available(ball)) {
            shelfBall = ball.get();
            break;
        }
    if (!shelfBall) return;
    IdleCharacter* character = idleMoneyManager.get();
    SceneObject* point = character ? character->ballStackPoint.get() : nullptr;
    // Leaving before anything has changed keeps the ball on the shelf.
    if (!point) return; // said at scene start
    World& w = world();
    SceneObject& ball = w.clone(*shelfBall, shelfBall->transform().position(), identityQuat());
    shelfBall->setActive(false);
    ball.transform().setParent(&point->transform(), true);
    character->stackingBallList.emplace_back(&ball);
    // Counted after the ball is added, so places start at 1 and the third ball ends 22.8 above h.
    const int n = static_cast<int>(character->stackingBallList.size());
    const float h = point->transform().position().y;
    w.scheduler().tweenLocalPosition(ball.transform(), Vec3(0, h + static_cast<float>(n) * kBallRise, 0),
                                     static_cast<float>(kJoinSeconds));
    startRoutine(SetNull(Ref<SceneObject>(&ball)));
    auto* follower = ball.addComponent<BallMovement>();
    follower->index = n;
    follower->followedCube = &point->transform();
    w.trace().emit("ball_taken", {{"ball", shelfBall->name()}, {"stack", n}});
}

// The join tween advances from the frame it was made in, so it always ends a frame before this
// wait does and the ball leaves the stack point where the tween put it (BallJoinTest).
Routine BallDistributorManager::SetNull(Ref<SceneObject> ball) {
    co_await wait(kJoinSeconds);
    // The ball may be destroyed during the wait, so the reference is looked up only now.
    if (SceneObject* b = ball.get()) b->transform().setParent(nullptr, true);
}

} // namespace sf
