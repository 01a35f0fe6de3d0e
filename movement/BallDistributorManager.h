// The ball shelf of the idle hub: a row of shelf balls (`rafBalls`, the designer's order)
// that the character takes one at a time while it stands still in the shelf's area. A taken
// shelf ball is hidden and a clone of it flies onto the character's stack (0.25 s), then
// trails behind it (BallMovement). Taken balls come back one per 6 s, the last taken in list
// order first; pickups always take the first available one.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "platform/schedule/Routine.h"

#include <vector>

namespace sf {

class IdleCharacter;
class SceneObject;

class BallDistributorManager : public Component {
public:
    void describe(Fields& f) override; // rafBalls
    void onSceneStart() override;      // finds the character
    void onFrame() override;           // the refill

    // Hands the first available shelf ball to the character; nothing when none is available.
    void GetBall();

    static constexpr float kBallRise = 7.6f; // per ball, in the stack point's local units
    static constexpr double kJoinSeconds = 0.25;
    static constexpr double kRefillSeconds = 6;

    std::vector<Ref<SceneObject>> rafBalls;
    Ref<IdleCharacter> idleMoneyManager;
    float lastInstantiateTime = 0;

private:
    void RafBallActive();
    static Routine SetNull(Ref<SceneObject> ball);
};

} // namespace sf
