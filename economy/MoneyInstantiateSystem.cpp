/*
 * Clones a bill from a child template at a spawn point, one per pass of a routine that starts with
 * the object and ends early once the component, the template or the point is gone.
 */
#include "economy/MoneyInstantiateSystem.h"

#include "platform/scene/World.h"

namespace sf {

namespace {
constexpr double kBillSeconds = 0.65;
constexpr double kBillSpacingSeconds = 0.05;
} // namespace

void MoneyInstantiateSystem::onSceneStart() {
    Transform* bill = transform().find("PathMoney");
    Transform* point = transform().find("PathInstantiatePoint");
    if (!bill || !point) {
        world().log().warning(object().path() +
                              ": MoneyInstantiateSystem: expected the children \"PathMoney\" and "
                              "\"PathInstantiatePoint\"; the burst shows nothing");
        return;
    }
    pathMoney = &bill->object();
    moneySpawnPoint = &point->object();
    startRoutine(SpawnMoney(Ref<MoneyInstantiateSystem>(this)));
}

Routine MoneyInstantiateSystem::SpawnMoney(Ref<MoneyInstantiateSystem> self) {
    for (int i = 0; i < kBills; ++i) {
        // Everything is looked up anew after each wait, since the component or its children may
        // have been destroyed meanwhile.
        MoneyInstantiateSystem* s = self.get();
        if (!s) co_return;
        SceneObject* bill = s->pathMoney.get();
        SceneObject* point = s->moneySpawnPoint.get();
        if (!bill || !point) co_return;
        World& world = s->world();
        const Transform& at = point->transform();
        SceneObject& clone = world.clone(*bill, at.position(), at.rotation(), &s->transform());
        clone.setActive(true);
        // A bill lives far longer than the spacing, so the burst overlaps: the eighth starts after
        // about 0.35 s, before the first is gone at 0.65 s.
        world.destroy(clone, kBillSeconds);
        co_await wait(kBillSpacingSeconds);
    }
}

} // namespace sf
