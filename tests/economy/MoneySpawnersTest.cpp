// The money burst and the money thrower of the idle hub.
#include "economy/MoneyInstantiateSystem.h"
#include "economy/MoneyThrower.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Build.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>

namespace sf::test {
namespace {

// The burst as a small tree: an inactive "PathMoney" to clone from and the point where the clones
// start, 2 above the root. The component is put on the root, and its clones appear there beside
// these two children.
class BurstTemplate : public Template {
public:
    BurstTemplate() { name_ = "Burst"; }
    SceneObject& build(World& world) const override {
        SceneObject& root = world.createBuildObject("Burst");
        root.addComponent<MoneyInstantiateSystem>();
        SceneObject& bill = world.createBuildObject("PathMoney", &root.transform());
        bill.setActive(false);
        world.createBuildObject("PathInstantiatePoint", &root.transform())
            .transform()
            .setLocalPosition({0, 2, 0});
        return root;
    }
};

// One piece of money. The tag is how the tests find thrown pieces, so it has to be carried over to
// the clones.
class MoneyTemplate : public Template {
public:
    MoneyTemplate() { name_ = "Money"; }
    SceneObject& build(World& world) const override {
        SceneObject& o = world.createBuildObject("Money");
        o.setTag("Money");
        o.addComponent<BoxCollider>()->setTrigger(true);
        return o;
    }
};

class MoneySpawnersTest : public SceneFixture {
protected:
    // Counts the clones by name; the inactive original is called "PathMoney" and is left out.
    int bills(const SceneObject& burst) const {
        int n = 0;
        for (Transform* t : burst.transform().children())
            n += t->object().name() == "PathMoney(Clone)";
        return n;
    }
    // Counts what is in the world now, not what was thrown in total: removed money no longer
    // shows.
    int thrown() const { return static_cast<int>(world.findAllWithTag("Money").size()); }
    BurstTemplate burst_;
    MoneyTemplate money_;
};

TEST_F(MoneySpawnersTest, ABurstSendsExactlyEightBills005sApartEachLiving065s) {
    SceneObject& burst = world.instantiate(burst_, Vec3(3, 0, 1), identityQuat());
    std::vector<int> counts;
    // Each count is taken before its step, so counts[k] is the state after k steps of 0.01 s:
    // counts[6] belongs to 0.06 s and counts[40] to 0.4 s, before the first bill goes at about
    // 0.65 s.
    for (int frame = 0; frame < 70; ++frame) {
        counts.push_back(bills(burst));
        step(1, 0.01);
    }
    // Clones start at the spawn point, under the burst, active.
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[6], 2);  // the second after 0.05 s
    EXPECT_EQ(counts[40], 8); // all eight out by 0.35 s
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 8);
    // This reaches 1.2 s. The eighth bill leaves at 7 * 0.05 = 0.35 s and is gone at about 1 s.
    run(0.5, 0.01);
    EXPECT_EQ(bills(burst), 0); // each gone 0.65 s after it left
}

TEST_F(MoneySpawnersTest, TheFirstBillStartsAtTheSpawnPoint) {
    SceneObject& burst = world.instantiate(burst_, Vec3(3, 0, 1), identityQuat());
    step();
    // Looks for the clone's name, so the inactive original cannot be picked up instead.
    Transform* bill = burst.transform().find("PathMoney(Clone)");
    ASSERT_NE(bill, nullptr);
    EXPECT_TRUE(bill->object().activeSelf());
    EXPECT_NEAR(bill->position().y, 2, 1e-5);
    EXPECT_NEAR(bill->position().x, 3, 1e-5);
}

TEST_F(MoneySpawnersTest, TenObjectsEveryThreeSecondsLandInTheirBox) {
    SceneObject& o = object("Thrower");
    o.transform().setPosition({4, 6, 20});
    auto* thrower = o.addComponent<MoneyThrower>();
    thrower->money = &money_;
    // 0 lifts the cap, so both throws stay on the ground to be counted.
    thrower->maxMoneyOnGround = 0;
    run(3.0);
    EXPECT_EQ(thrown(), 0);
    step();
    EXPECT_EQ(thrown(), 10); // the first frame after 3 s
    step(1, 2.0);            // a long frame: still one throw
    EXPECT_EQ(thrown(), 10);
    run(2.1); // the second throw has landed, the third is not due
    EXPECT_EQ(thrown(), 20);
    // The box moves with the thrower at (4, 6, 20): x lies within 5 of its 4, so from -1 to 9, and
    // z lies 9 to 12 below its 20, so from 8 to 11.
    for (SceneObject* m : world.findAllWithTag("Money")) {
        const Vec3 p = m->transform().position();
        EXPECT_NEAR(p.y, 0.47f, 1e-4);
        EXPECT_GE(p.x, -1 - 1e-4);
        EXPECT_LE(p.x, 9 + 1e-4);
        EXPECT_GE(20 - p.z, 9 - 1e-4);
        EXPECT_LE(20 - p.z, 12 + 1e-4);
        const float turn = m->transform().eulerAngles().y;
        EXPECT_TRUE(std::abs(turn) < 1e-3 || std::abs(turn - 90) < 1e-3) << turn;
    }
}

TEST_F(MoneySpawnersTest, UncollectedMoneyIsCappedOldestFirst) {
    SceneObject& o = object("Thrower");
    auto* thrower = o.addComponent<MoneyThrower>();
    thrower->money = &money_;
    // Not a multiple of ten, so the cap has to cut into a throw: the third makes 30, and the five
    // oldest must go.
    thrower->maxMoneyOnGround = 25;
    run(3.05);
    // Refs and not plain pointers, because these pieces get destroyed and are asked later whether
    // they are gone.
    std::vector<Ref<SceneObject>> first;
    for (SceneObject* m : world.findAllWithTag("Money"))
        first.emplace_back(m);
    ASSERT_EQ(first.size(), 10u);
    // About ten more throws, far more than needed to push out the first ten.
    run(30, 0.1);
    EXPECT_EQ(thrown(), 25);
    EXPECT_EQ(thrower->liveCount(), 25u);
    for (const auto& m : first)
        EXPECT_TRUE(m.expired()); // the first throw went first
    // Collected money makes room: nothing else goes.
    world.destroy(*world.findWithTag("Money"));
    // The next throw is not due yet, so the count falls by just the collected piece, from 25 to
    // 24.
    step();
    EXPECT_EQ(thrower->liveCount(), 24u);
}

} // namespace
} // namespace sf::test
