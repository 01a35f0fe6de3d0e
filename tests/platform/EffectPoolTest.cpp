// Effects shown for a time, one whose time is up shown again instead of rebuilt.
#include "support/SceneFixture.h"

#include "platform/scene/Build.h"
#include "platform/scene/EffectPool.h"

#include <limits>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// Records the lifecycle calls of pooled effects, so the tests can tell an object shown again from
// one newly built. A counting template supplies the objects, the pool shows them for a number of
// seconds, and the fixture advances the world's time. An effect whose time is up can be reused
// directly by the next showing or be hidden by expire and kept for a later one. The log is shared
// by the whole file, so the fixture clears it before a test starts.
std::vector<std::string> calls;

class Sparkle : public Component {
public:
    void onCreate() override { calls.push_back("create"); }
    void onEnable() override { calls.push_back("enable"); }
    void onDisable() override { calls.push_back("disable"); }
};

class SparkTemplate : public Template {
public:
    explicit SparkTemplate(std::string name) { name_ = std::move(name); }
    SceneObject& build(World& world) const override {
        ++builds;
        SceneObject& o = world.createBuildObject(name_);
        o.addComponent<Sparkle>();
        return o;
    }
    // Mutable because build is const; it rises when the pool needs a new object and stays put on
    // reuse.
    mutable int builds = 0;
};

class EffectPoolTest : public SceneFixture {
protected:
    EffectPoolTest() { calls.clear(); }
    // Counts through the whole world rather than the pool, so an object the pool lost track of but
    // left visible would still be found.
    int shown(const std::string& name) const {
        int n = 0;
        world.visitAll([&](SceneObject& o) {
            n += o.name() == name && o.activeInHierarchy();
            return true;
        });
        return n;
    }
    EffectPool pool;
    SparkTemplate spark{"Spark"};
};

TEST_F(EffectPoolTest, AnEffectDueToGoIsShownAgainInsteadOfRebuilt) {
    SceneObject& first = pool.show(world, spark, {1, 2, 3}, identityQuat(), 1);
    EXPECT_EQ(first.name(), "Spark(Clone)");
    EXPECT_EQ(first.transform().position(), Vec3(1, 2, 3));
    run(0.5);
    pool.expire(world);
    SceneObject& second = pool.show(world, spark, {4, 0, 0}, identityQuat(), 1);
    EXPECT_NE(&first, &second); // the first is still shown
    run(0.5);
    // The first effect is due at 1 second, which is now, and expire has not run since. The showing
    // takes it over while it is still active.
    SceneObject& again = pool.show(world, spark, {7, 8, 9}, identityQuat(), 1);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.activeSelf());
    EXPECT_EQ(again.transform().position(), Vec3(7, 8, 9));
    EXPECT_EQ(spark.builds, 2);
    // The reuse adds a disable and an enable but no create, so components restart as on a fresh
    // showing.
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "enable", "create", "enable", "disable", "enable"}));
    EXPECT_EQ(pool.shownCount(), 2u);
}

TEST_F(EffectPoolTest, WhatNoShowingTakesIsHiddenWhenItsTimeIsUpAndShownByALaterShowing) {
    SceneObject& early = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.25);
    SceneObject& late = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.5);
    run(0.25);
    pool.expire(world);
    step();
    EXPECT_EQ(shown("Spark(Clone)"), 1);
    EXPECT_FALSE(early.activeSelf());
    run(0.25);
    pool.expire(world);
    step();
    EXPECT_EQ(shown("Spark(Clone)"), 0);
    EXPECT_EQ(pool.shownCount(), 0u);
    EXPECT_EQ(pool.keptCount(), 2u);

    // Long after, the last hidden comes back first, then the other, then a new build.
    run(3);
    // Kept objects have no time limit: three more seconds and another expire leave both available.
    pool.expire(world);
    EXPECT_EQ(&pool.show(world, spark, {1, 2, 3}, identityQuat(), 1), &late);
    EXPECT_TRUE(late.activeSelf());
    EXPECT_EQ(late.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(&pool.show(world, spark, {0, 0, 0}, identityQuat(), 1), &early);
    pool.show(world, spark, {0, 0, 0}, identityQuat(), 1);
    EXPECT_EQ(spark.builds, 3);
    EXPECT_EQ(shown("Spark(Clone)"), 3);
    EXPECT_EQ(pool.keptCount(), 0u);
}

TEST_F(EffectPoolTest, AKeptObjectIsShownOnlyForItsOwnTemplateAndNotOnceDestroyed) {
    SparkTemplate other{"Other"};
    SceneObject& a = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1);
    SceneObject& b = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1);
    run(0.2);
    pool.expire(world);
    // Destroying a kept object behind the pool's back must make it unavailable; the later showing
    // has to return the other one.
    world.destroy(b);
    step();
    EXPECT_EQ(pool.show(world, other, {0, 0, 0}, identityQuat(), 0.1).name(), "Other(Clone)");
    EXPECT_EQ(&pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1), &a);
    EXPECT_EQ(spark.builds, 2);
    EXPECT_EQ(other.builds, 1);
}

TEST_F(EffectPoolTest, OnlyALiveObjectOfTheSameTemplateIsShownAgain) {
    SparkTemplate other{"Other"};
    SceneObject& a = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1);
    SceneObject& b = pool.show(world, other, {0, 0, 0}, identityQuat(), 0.1);
    SceneObject& c = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1);
    run(0.2);
    // No step follows, so the object is destroyed but its frame has not ended; even then it must
    // not be handed out.
    world.destroy(a);
    EXPECT_EQ(&pool.show(world, other, {0, 0, 0}, identityQuat(), 0.1), &b);
    EXPECT_EQ(&pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1), &c);
    // The third showing finds the first object destroyed and the other just shown again, so it has
    // to build: two at the start plus this one makes 3.
    EXPECT_EQ(pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1).name(), "Spark(Clone)");
    EXPECT_EQ(spark.builds, 3);
    EXPECT_EQ(other.builds, 1);
}

TEST_F(EffectPoolTest, APoseThatIsNotANumberIsRefusedAsTheWorldRefusesIt) {
    SceneObject& a = pool.show(world, spark, {0, 0, 0}, identityQuat(), 0.1);
    // The first effect is past its 0.1 seconds, so a valid pose would have reused it.
    run(0.2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SceneObject& b = pool.show(world, spark, {nan, 0, 0}, identityQuat(), 0.1);
    EXPECT_NE(&a, &b); // a new clone at the template's own place, with the world's warning
    EXPECT_EQ(b.transform().position(), Vec3(0));
}

} // namespace
} // namespace sf::test
