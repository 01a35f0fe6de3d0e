// The collectors of a saw-cutting level through real contacts: the grinder's pay, coin
// rhythm, effect and single collection; bubbles that drift away; the black hole; the timed
// destroy; and the bubble push at scene start.
#include "sawlevel/SawLevelFixture.h"

#include "frame/HapticType.h"
#include "sawlevel/Baloncuk.h"
#include "sawlevel/BlackHole.h"
#include "sawlevel/BubbleGenerator.h"
#include "sawlevel/Destroy.h"
#include "sawlevel/Grinder.h"

#include <cmath>

namespace sf::test {
namespace {

const Vec3 kGrinderAt(8, 2, 0);    // clear of the field and the saw, inside the play area
const Vec3 kBlackHoleAt(-8, 6, 0); // a 2-unit solid box
// Bubble i starts at (-3 + 3i, 12, 0), so with two bubbles they stand at x = -3 and x = 0, well
// inside the play area and away from both the grinder and the black hole.
const Vec3 kBubblesFrom(-3, 12, 0);

// Tests call collectorLevel() first, then feed objects to the grinder or the hole and step physics
// until contacts are reported. Results are read from the wallet, the counter, the traced events
// and the clones found by live(). A test that loops over cases calls reset() before it builds the
// next level.
class CollectorsTest : public SawLevelFixture {
protected:
    // A level with a grinder, a black hole and `bubbles` bubbles that can drift and be ground.
    void collectorLevel(int bubbleCount = 0) {
        build({.bubbles = bubbleCount});
        SceneObject& grinderObject = make("Grinder");
        grinderObject.transform().setPosition(kGrinderAt);
        grinderObject.addComponent<BoxCollider>()->setTrigger(true);
        // The trigger reaches 1.5 units from its centre on each axis, so the small offsets some
        // tests add to kGrinderAt still land inside it.
        grinderObject.getComponent<BoxCollider>()->setSize(Vec3(3));
        grinder = grinderObject.addComponent<Grinder>();
        // The grinder is handed the addresses of fixture members, so the templates belong to the
        // fixture and not to the level being built.
        grinder->CoinTemplate = &grindCoin;
        grinder->BloodVfx = &grindVfx;

        SceneObject& hole = make("BlackHole");
        hole.transform().setPosition(kBlackHoleAt);
        hole.addComponent<BoxCollider>()->setSize(Vec3(2));
        hole.addComponent<BlackHole>();

        for (std::size_t i = 0; i < bubbles.size(); ++i) {
            SceneObject& b = *bubbles[i];
            // For example, the second bubble (i = 1) goes to (0, 12, 0).
            b.transform().setPosition(kBubblesFrom + Vec3(3.0f * static_cast<float>(i), 0, 0));
            b.addComponent<SphereCollider>();
            b.addComponent<RigidBody>()->setUseGravity(false);
            b.addComponent<MeshRenderer>()->materials = {material("Glass")};
            b.addComponent<Baloncuk>();
        }
        // This comes last because the grinder's templates have to be set by then: a grinder
        // without them has already logged its warnings once begin() returns.
        begin();
    }

    // A loose object (a cut piece, a diamond, ...) that physics moves.
    SceneObject& loose(const std::string& tag, const Vec3& at, bool withRenderer = true) {
        SceneObject& o = object("Loose");
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->setSize(Vec3(0.5f));
        o.addComponent<RigidBody>()->setUseGravity(false);
        // Two differently named materials let a test tell that the effect takes the first one and
        // not just whichever is there.
        if (withRenderer) o.addComponent<MeshRenderer>()->materials = {material("First"), material("Second")};
        return o;
    }
    // Puts the object in the grinder and lets physics find it.
    void grind(SceneObject& o) {
        // The object is moved, not created here, so this suits bubbles that already belong to the
        // level and are counted by it.
        o.transform().setPosition(kGrinderAt);
        run(0.05);
    }
    // The returned reference stays usable after the catch, because the grinder deactivates and
    // untags what it collects and does not destroy it.
    SceneObject& ground(const std::string& tag, bool withRenderer = true) {
        SceneObject& o = loose(tag, kGrinderAt, withRenderer);
        run(0.05);
        return o;
    }

    // Instances made from a template are found by the template's name with "(Clone)" added. The
    // pointers are plain ones, so a caller that steps on past an object's removal has to hold a
    // Ref instead.
    std::vector<SceneObject*> live(const std::string& name) const {
        std::vector<SceneObject*> out;
        world.visitAll([&](SceneObject& o) {
            if (o.name() == name) out.push_back(&o);
            return true;
        });
        return out;
    }

    // Null until a level is built, and set anew by each collectorLevel() call.
    Grinder* grinder = nullptr;
    // Kept inactive, so that the grinder must show the coins it tosses.
    CodeTemplate grindCoin{"GrindCoin", [](World& w) -> SceneObject& {
                               SceneObject& o = w.createBuildObject("GrindCoin");
                               o.setActive(false);
                               return o;
                           }};
    CodeTemplate grindVfx{
        "GrindVfx", [this](World& w) -> SceneObject& {
            // The renderer sits on a child, so the grinder has to search below the effect's root
            // to recolour it. The child's own material, VfxOwn, shows when no recolouring took
            // place.
            SceneObject& o = w.createBuildObject("GrindVfx");
            w.createBuildObject("Particles", &o.transform()).addComponent<ParticleRenderer>()->material =
                material("VfxOwn");
            return o;
        }};
};

// A quaternion and its negation describe the same turn, hence the absolute value. For unit
// quaternions the limit allows a difference of about half a degree.
bool sameRotation(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

struct PayCase {
    const char* tag;
    int income; // "upg2"
    float gain;
    bool collected;
};

// In these rows a diamond pays 10 and a cut piece or bubble pays 2, and one level of upg2 doubles
// either. Other tags pay nothing, stay active, keep their tag and do not count as a catch.
TEST_F(CollectorsTest, TheGrinderPaysByKindThroughTheWallet) {
    const PayCase cases[] = {
        {"diamond", 0, 10, true},     {"diamond", 1, 20, true},  {"ReadyForCoin", 0, 2, true},
        {"ReadyForCoin", 1, 4, true}, {"baloncuk", 0, 2, true},  {"baloncuk", 1, 4, true},
        {"piece", 0, 0, false},       {"Untagged", 1, 0, false}, {"Finish", 0, 0, false},
    };
    for (const PayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << ", upg2 " << c.income);
        reset();
        // Stored before the level is built, so the value is in place by the time the level begins.
        world.store().setInt("upg2", c.income);
        collectorLevel();
        // Only the difference is compared, so the case does not depend on the balance the level
        // starts with.
        const float before = wallet->money();
        SceneObject& o = ground(c.tag);
        EXPECT_FLOAT_EQ(wallet->money() - before, c.gain);
        EXPECT_EQ(o.activeSelf(), !c.collected);
        EXPECT_EQ(o.tag(), c.collected ? "Untagged" : c.tag);
        EXPECT_EQ(grinder->cnt, c.collected ? 1 : 0);
    }
}

// Coins come on the odd catches: the first and third toss one, the second and fourth do not,
// whatever the kind. The haptic count follows the coin count, not the catch count.
TEST_F(CollectorsTest, EveryOtherCatchTossesACoinWithARigidImpact) {
    collectorLevel();
    const char* kinds[] = {"ReadyForCoin", "diamond", "baloncuk", "ReadyForCoin"};
    const std::size_t coinsAfter[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        SceneObject& o = loose(kinds[i], kGrinderAt + Vec3(0.3f * static_cast<float>(i), 0.5f, 0));
        // Taken before physics runs, as the coin is placed relative to where the catch happened.
        // The third object is at (8.6, 2.5, 0), so its coin is expected at (8.6, 1.5, 0).
        const Vec3 at = o.transform().position();
        run(0.05);
        EXPECT_EQ(grinder->cnt, i + 1);
        const std::vector<SceneObject*> coins = live("GrindCoin(Clone)");
        ASSERT_EQ(coins.size(), coinsAfter[i]);
        EXPECT_EQ(haptics(static_cast<int>(HapticType::RigidImpact)), static_cast<int>(coinsAfter[i]));
        if (i % 2 == 0) {
            // The last clone visited is taken as the newest, so this check leans on the world
            // visiting objects in the order they were made.
            SceneObject& coin = *coins.back();
            EXPECT_TRUE(coin.activeSelf());
            expectNear(coin.transform().position(), at + Vec3(0, -1, 0), 1e-3f);
            Transform& reference = object("Reference").transform();
            // The expected turn goes through the engine's own Euler conversion, so the test does
            // not need to repeat its axis order.
            reference.setEulerAngles({-35, 90, 90});
            EXPECT_TRUE(sameRotation(coin.transform().rotation(), reference.rotation()));
        }
    }
    EXPECT_EQ(events("haptic").size(), 2u); // nothing but the two impacts
}

TEST_F(CollectorsTest, ACollectedObjectIsNeverPaidTwice) {
    collectorLevel();
    SceneObject& o = ground("diamond");
    const float paid = wallet->money();
    ASSERT_FLOAT_EQ(paid, 10);

    // Back in play inside the grinder, and an enter delivered again: both find it untagged.
    o.setActive(true);
    run(0.1);
    // Calling the handler directly covers a repeated enter even if physics did not report one when
    // the object came back.
    grinder->onTriggerEnter(*o.getComponent<BoxCollider>());
    EXPECT_FLOAT_EQ(wallet->money(), paid);
    EXPECT_EQ(grinder->cnt, 1);
    EXPECT_EQ(live("GrindCoin(Clone)").size(), 1u);
    EXPECT_EQ(live("GrindVfx(Clone)").size(), 1u);
}

TEST_F(CollectorsTest, TheEffectTakesTheFirstMaterialAndGoesAfterTwoSeconds) {
    collectorLevel();
    SceneObject& o = loose("ReadyForCoin", kGrinderAt + Vec3(0.5f, 0.5f, 0));
    o.transform().setEulerAngles({0, 30, 0});
    const Vec3 at = o.transform().position();
    const Quat turned = o.transform().rotation();
    run(0.05);
    ASSERT_EQ(grinder->cnt, 1);
    std::vector<SceneObject*> effects = live("GrindVfx(Clone)");
    ASSERT_EQ(effects.size(), 1u);
    // A Ref tests false once its object is destroyed, which is what the last check needs; the
    // plain pointer would dangle there.
    const Ref<SceneObject> effect = effects[0];
    expectNear(effect->transform().position(), at, 1e-3f);
    EXPECT_TRUE(sameRotation(effect->transform().rotation(), turned));
    EXPECT_EQ(nameOf(effect->getComponentInChildren<ParticleRenderer>()->material), "First");

    // Made in the step before the frame's end: still there just before 2 s, gone at 2 s.
    run(2.0 - 0.05 - 1.0 / 60);
    EXPECT_TRUE(effect);
    run(2.0 / 60);
    EXPECT_FALSE(effect);
}

// Both catches pay 2 and spawn an effect that keeps its own material, but the missing renderer is
// logged only once, not once per catch.
TEST_F(CollectorsTest, AnObjectWithoutAMeshRendererIsCollectedAndReported) {
    collectorLevel();
    ground("ReadyForCoin", false);
    ground("ReadyForCoin", false);
    EXPECT_EQ(grinder->cnt, 2);
    EXPECT_FLOAT_EQ(wallet->money(), 4);
    const std::vector<SceneObject*> effects = live("GrindVfx(Clone)");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(nameOf(effects[0]->getComponentInChildren<ParticleRenderer>()->material), "VfxOwn");
    EXPECT_EQ(warningsContaining("MeshRenderer"), 1);
}

TEST_F(CollectorsTest, WithoutItsTemplatesTheGrinderStillPaysAndSaysWhatIsMissing) {
    build({});
    SceneObject& grinderObject = make("Grinder");
    grinderObject.transform().setPosition(kGrinderAt);
    // The collider keeps its default size here; the diamond is put at its very centre, so they
    // overlap anyway.
    grinderObject.addComponent<BoxCollider>()->setTrigger(true);
    grinder = grinderObject.addComponent<Grinder>();
    begin();
    EXPECT_EQ(warningsContaining("CoinTemplate"), 1);
    EXPECT_EQ(warningsContaining("BloodVfx"), 1);

    ground("diamond");
    EXPECT_EQ(grinder->cnt, 1);
    EXPECT_FLOAT_EQ(wallet->money(), 10);
    // The first catch still gives its impact although there is no coin template to go with it.
    EXPECT_EQ(haptics(static_cast<int>(HapticType::RigidImpact)), 1);
}

struct DriftCase {
    Vec3 at;
    bool gone;
};

// Distance is measured in all three axes: (10.6, 20.6, 0) is about 14.99 from the centre and
// stays, while (0, 10, 15.5) is out through depth alone. At (0, 25, 0) the distance is exactly 15,
// which already counts as gone.
TEST_F(CollectorsTest, ABubbleThatDriftsOutLowersTheCounterWithoutPay) {
    // The play area is the ball of radius 15 round (0, 10, 0); its rim is outside.
    const DriftCase cases[] = {
        {{0, 24.99f, 0}, false},    {{0, 25, 0}, true},     {{-15, 10, 0}, true},
        {{10.6f, 20.6f, 0}, false}, {{0, 10, 15.5f}, true}, {{0, -6, 0}, true},
    };
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
        reset();
        // With two bubbles, losing one leaves the counter at 1, so the next-level button must stay
        // hidden in every case.
        collectorLevel(2);
        const Ref<SceneObject> drifting = bubbles[0];
        const float before = wallet->money();
        drifting->transform().setPosition(c.at);
        step(1);
        EXPECT_EQ(!drifting, c.gone);
        EXPECT_EQ(counter->text, c.gone ? "1" : "2");
        EXPECT_FLOAT_EQ(wallet->money(), before);
        EXPECT_FALSE(nextButton->activeSelf());
    }
}

TEST_F(CollectorsTest, TheLastBubbleShowsTheNextLevelButtonHoweverItGoes) {
    for (const bool intoGrinder : {true, false}) {
        SCOPED_TRACE(intoGrinder ? "ground" : "drifted away");
        reset();
        collectorLevel(1);
        ASSERT_EQ(counter->text, "1");
        ASSERT_FALSE(nextButton->activeSelf());
        const float before = wallet->money();
        if (intoGrinder)
            grind(*bubbles[0]);
        else {
            // This is 20 units from the play area's centre, well past its rim.
            bubbles[0]->transform().setPosition(Vec3(0, 30, 0));
            step(1);
        }
        EXPECT_EQ(counter->text, "0");
        EXPECT_TRUE(nextButton->activeSelf());
        EXPECT_FALSE(counter->object().activeSelf());
        EXPECT_FLOAT_EQ(wallet->money() - before, intoGrinder ? 2.0f : 0.0f);
    }
}

TEST_F(CollectorsTest, TheBlackHoleSwallowsOnlyCutPiecesAndPaysNothing) {
    const char* tags[] = {"ReadyForCoin", "piece", "baloncuk", "diamond", "Untagged"};
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        reset();
        collectorLevel();
        // Resting on the hole's top face, a little into it.
        const Ref<SceneObject> o = &loose(tag, kBlackHoleAt + Vec3(0, 1.2f, 0));
        // The piece's lower face is at 6 + 1.2 - 0.25 = 6.95 and the hole's top at 7, so they
        // overlap by 0.05 from the first step.
        run(0.1);
        const bool swallowed = std::string(tag) == "ReadyForCoin";
        EXPECT_EQ(!o, swallowed);
        EXPECT_FLOAT_EQ(wallet->money(), 0);
    }
}

// --- the timed destroy ----------------------------------------------------------------------

class TimedDestroyTest : public SceneFixture {};

TEST_F(TimedDestroyTest, GoesDestroyTimeAfterItsSceneStart) {
    for (const double enabledAfter : {0.0, 1.0}) {
        SCOPED_TRACE(::testing::Message() << "enabled after " << enabledAfter << " s");
        SceneObject& o = object("Timed");
        auto* timer = o.addComponent<Destroy>();
        timer->DestroyTime = 2.5f;
        const Ref<SceneObject> handle = &o;
        if (enabledAfter > 0) {
            // Switched off before its first step, the timer must not count the second that passes
            // meanwhile; its 2.5 s run from the step after it is enabled.
            timer->setEnabled(false);
            run(enabledAfter);
            timer->setEnabled(true);
        }
        step(1); // scene start
        const double startedAt = world.time();
        // Stops one frame short of the limit, so the single step that follows is the one that must
        // remove the object.
        run(2.5 - 1.0 / 60);
        EXPECT_TRUE(handle) << "at " << world.time() - startedAt << " s";
        step(1);
        EXPECT_FALSE(handle) << "at " << world.time() - startedAt << " s";
    }
}

// --- the bubble push ------------------------------------------------------------------------

class BubblePushTest : public SceneFixture {};

struct PushCase {
    Vec3 at;
    float mass;
};

TEST_F(BubblePushTest, PushesOnceTowardsARandomPointNearTheOrigin) {
    const PushCase cases[] = {{{3, 4, 5}, 1}, {{-6, 2, 0}, 2}, {{0.2f, -0.1f, -4}, 0.5f}};
    for (const PushCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.at.x << ", " << c.at.y << ", " << c.at.z << " mass " << c.mass);
        world.random().reseed(42);
        // A second generator with the same seed foretells the component's draws. This holds only
        // while the component draws x first and then y, with nothing else drawing from the world's
        // generator before it.
        Random probe(42);
        const float x = probe.range(-1.0f, 1.0f);
        const float y = probe.range(-1.0f, 1.0f);
        // The length is set to 1 with z included, so dropping z afterwards leaves a weaker push
        // for bubbles far off in depth. If the random point were (0, 0), a bubble at (3, 4, 5)
        // would get about (-0.42, -0.57, 0), of length 0.71.
        Vec3 d = glm::normalize(Vec3(x, y, 0) - c.at);
        d.z = 0; // not normalised again

        SceneObject& o = object("Bubble");
        o.transform().setPosition(c.at);
        auto* body = o.addComponent<RigidBody>();
        body->setUseGravity(false);
        body->setMass(c.mass);
        o.addComponent<SphereCollider>();
        o.addComponent<BubbleGenerator>();

        // Force d x step x 2000 for one step of 0.02 s: a velocity change of d x 0.8 / mass.
        step(1, 0.02);
        // The force is d x 0.02 x 2000 = 40d; acting for 0.02 s it gives 0.8d, divided by the
        // mass.
        expectNear(body->velocity(), d * 0.8f / c.mass, 1e-4f);
        // Five more steps must leave the velocity as it was, which shows that the push is not
        // repeated and that nothing slows the body.
        step(5, 0.02);
        expectNear(body->velocity(), d * 0.8f / c.mass, 1e-4f);
        // Removed before the next case, so that bubbles from different cases cannot touch.
        world.destroy(o);
        step(1, 0.02);
    }
}

TEST_F(BubblePushTest, WithoutARigidBodyItSaysSo) {
    object("Bubble").addComponent<BubbleGenerator>();
    step(1);
    int warnings = 0;
    // Reading the fields with a default lets log entries that lack a level or message be passed
    // over.
    for (const TraceEvent& e : events("log"))
        if (e.fields.value("level", "") == "warning" &&
            e.fields.value("message", "").find("RigidBody") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

} // namespace
} // namespace sf::test
