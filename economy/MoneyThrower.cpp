/*
 * Watches the scene time and, when a throw is due, clones a batch of money objects and sends each
 * on a jump to a random point on the ground. Each clone is remembered in throwing order through a
 * handle that turns empty once the object is gone. Under a cap, each throw trims that list from
 * the front, so the oldest live object goes first.
 */
#include "economy/MoneyThrower.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

namespace sf {

namespace {
constexpr double kThrowSeconds = 3;
constexpr float kGroundHeight = 0.47f;
} // namespace

void MoneyThrower::describe(Fields& f) {
    f.field("money", money);
    f.field("maxMoneyOnGround", maxMoneyOnGround);
}

void MoneyThrower::onSceneStart() {
    if (!money) world().log().warning(object().path() + ": MoneyThrower.money is not set; nothing is thrown");
}

void MoneyThrower::onFrame() {
    if (!(world().time() - lastThrowTime > kThrowSeconds + 1e-5)) return; // exactly 3 s is not more
    if (money)
        for (int i = 0; i < kPerThrow; ++i)
            Throw();
    lastThrowTime = static_cast<float>(world().time());
}

void MoneyThrower::Throw() {
    World& w = world();
    Random& random = w.random();
    const float turn = random.range(0, 2) % 2 == 1 ? 90.0f : 0.0f;
    const Vec3 at = transform().position();
    SceneObject& clone = w.instantiate(*money, at, quatFromEuler({0, turn, 0}));
    // One draw a statement: the order of a call's arguments is the compiler's choice, and
    // compilers differ (the depth has always been drawn first).
    const float back = random.range(9.0f, 12.0f);
    const float side = random.range(-5.0f, 5.0f);
    const Vec3 target(at.x + side, kGroundHeight, at.z - back);
    w.scheduler().tweenJump(clone.transform(), target, 10, 1, 1);
    thrown_.emplace_back(&clone);
    if (maxMoneyOnGround <= 0) return;
    while (!thrown_.empty() && !thrown_.front())
        thrown_.pop_front(); // collected
    // Handles that turned empty in the middle of the list stay in it, so only live ones are
    // counted: with a cap of 100, the 101st live object removes one. A count above a positive cap
    // also means the list is not empty, so front() is valid.
    while (static_cast<int>(liveCount()) > maxMoneyOnGround) {
        if (SceneObject* oldest = thrown_.front().get()) w.destroy(*oldest);
        thrown_.pop_front();
        while (!thrown_.empty() && !thrown_.front())
            thrown_.pop_front();
    }
}

std::size_t MoneyThrower::liveCount() const {
    std::size_t n = 0;
    for (const auto& r : thrown_)
        n += r ? 1 : 0;
    return n;
}

} // namespace sf
