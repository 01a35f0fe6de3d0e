// The runner's platform stack: the chain's smoothing times, pickup at the end and in the
// middle, the throws, the money door, the two deletes, the pickup rule and the scale wave.
#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

class PlatformStackTest : public SceneFixture {
protected:
    PlatformStackTest() {
        player.setTag("Player");
        main = player.addComponent<MainPlatformManager>();
        trigger(player);
        head = player.addComponent<PlatformManager>();
    }
    static void trigger(SceneObject& o) {
        o.addComponent<RigidBody>()->setKinematic(true);
        auto* box = o.addComponent<BoxCollider>();
        box->setSize({0.9f, 0.3f, 0.9f});
        box->setTrigger(true);
    }
    // A loose piece as a scene places it.
    SceneObject& loose(Vec3 at) {
        SceneObject& p = object("Piece" + std::to_string(++made));
        p.setTag("Platform");
        p.transform().setPosition(at);
        trigger(p);
        p.addComponent<PlatformManager>()->setEnabled(false);
        p.addComponent<ParentConstraint>()->translateX = false; // the sideways follow owns x
        return p;
    }
    // `receiver` touches a new loose piece lying `aside` of the chain.
    SceneObject& pick(SceneObject& receiver, Vec3 at = {6, 0, 30}) {
        SceneObject& p = loose(at);
        receiver.getComponent<PlatformManager>()->onTriggerEnter(*p.getComponent<Collider>());
        return p;
    }
    // A chain of n pieces, each taken by the last element.
    std::vector<SceneObject*> chain(int n) {
        std::vector<SceneObject*> pieces;
        for (int i = 0; i < n; ++i)
            pieces.push_back(&pick(pieces.empty() ? player : *pieces.back()));
        return pieces;
    }
    std::vector<Transform*> list() const {
        std::vector<Transform*> out;
        for (auto& t : main->platformList)
            out.push_back(t.get());
        return out;
    }
    static PlatformManager& pm(SceneObject* o) { return *o->getComponent<PlatformManager>(); }
    static ParentConstraint& pc(SceneObject* o) { return *o->getComponent<ParentConstraint>(); }
    int haptics(int kind) const {
        int n = 0;
        for (const TraceEvent& e : events("haptic"))
            n += e.fields["kind"] == kind;
        return n;
    }

    SceneObject& runner = object("Runner"); // the character's parent, which the scale wave scales
    SceneObject& player = object("Player", &runner);
    MainPlatformManager* main;
    PlatformManager* head;
    int made = 0;
};

TEST_F(PlatformStackTest, SmoothingTimesGrowBy005AlongTheChainAndTheHeadStaysPut) {
    const auto pieces = chain(3);
    EXPECT_EQ(head->movementTime, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(pm(pieces[k]).movementTime, 0.05f * (k + 1));
    EXPECT_EQ(list(), (std::vector<Transform*>{&player.transform(), &pieces[0]->transform(),
                                               &pieces[1]->transform(), &pieces[2]->transform()}));
    run(1); // the scale waves are over
    // Each hangs at (0, 0, 1) from the one before; x follows the character, later pieces later.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pieces[k]->transform().position().z, k + 1.0f, 1e-4);
    runner.transform().setPosition({2, 0, 0}); // the character moves with its parent
    step(6);
    expectNear(player.transform().position(), {2, 0, 0});
    const float x1 = pieces[0]->transform().position().x, x2 = pieces[1]->transform().position().x,
                x3 = pieces[2]->transform().position().x;
    EXPECT_LT(x1, 2);
    EXPECT_LT(x2, x1);
    EXPECT_LT(x3, x2);
    run(2);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pieces[k]->transform().position().x, 2, 1e-2);
    // One selection haptic and one traced pickup per piece.
    EXPECT_EQ(haptics(0), 3);
    ASSERT_EQ(events("piece_picked").size(), 3u);
    EXPECT_EQ(events("piece_picked")[2].fields, (Json{{"chain", 3}, {"at", 3}}));
}

TEST_F(PlatformStackTest, APickupInTheMiddleGoesBehindTheTouchedPieceAndTheRestHangsOnIt) {
    const auto pieces = chain(3); // P, a, b, c
    SceneObject& d = pick(*pieces[0]);
    EXPECT_EQ(list(), (std::vector<Transform*>{&player.transform(), &pieces[0]->transform(), &d.transform(),
                                               &pieces[1]->transform(), &pieces[2]->transform()}));
    ASSERT_EQ(pc(pieces[1]).sources.size(), 1u);
    EXPECT_EQ(pc(pieces[1]).sources[0].transform.get(), &d.transform());
    expectNear(pc(pieces[1]).translationOffsets[0], {0, 0, 1});
    EXPECT_EQ(pc(&d).sources[0].transform.get(), &pieces[0]->transform());
    EXPECT_FLOAT_EQ(pm(&d).movementTime, 0.10f);
    EXPECT_FLOAT_EQ(pm(pieces[2]).movementTime, 0.20f);
    EXPECT_EQ(pm(pieces[0]).platformManager.get(), &pm(&d));
    run(1);
    EXPECT_NEAR(d.transform().position().z, 2, 1e-4);
    EXPECT_NEAR(pieces[1]->transform().position().z, 3, 1e-4);
    EXPECT_NEAR(pieces[2]->transform().position().z, 4, 1e-4);
    EXPECT_NEAR(d.transform().position().x, 0, 1e-3); // it came from x 6 and follows the character
}

TEST_F(PlatformStackTest, OnlyACarrierPicksALoosePiece) {
    SceneObject& a = loose({0, 0, 5});
    SceneObject& b = loose({0, 0, 5.5f});
    SceneObject& untagged = loose({0, 0, 6});
    untagged.setTag("Untagged");
    pm(&a).onTriggerEnter(*b.getComponent<Collider>());       // loose touches loose
    head->onTriggerEnter(*untagged.getComponent<Collider>()); // already carried by someone
    EXPECT_EQ(main->pieceCount(), 0);
    EXPECT_TRUE(b.compareTag("Platform"));
    EXPECT_FALSE(pm(&b).enabled());
    EXPECT_TRUE(events("piece_picked").empty());
    // Two loose pieces that overlap in the simulation pick nothing either.
    b.transform().setPosition({0, 0, 5.2f});
    step(3);
    EXPECT_EQ(main->pieceCount(), 0);
}

TEST_F(PlatformStackTest, AThrownPieceCannotBePickedWhileItFliesAndCanOnceItLands) {
    const auto pieces = chain(1);
    SceneObject& p = *pieces[0];
    step();
    pm(&p).ThrowPlatforms();
    EXPECT_EQ(main->pieceCount(), 0);
    EXPECT_TRUE(p.compareTag("Platform"));
    EXPECT_FALSE(pm(&p).enabled());
    EXPECT_FALSE(p.getComponent<Collider>()->enabled());
    EXPECT_FALSE(pc(&p).enabled());
    EXPECT_FALSE(pc(&p).constraintActive);
    EXPECT_TRUE(pc(&p).sources.empty());
    EXPECT_EQ(haptics(7), 1);
    // The character chases it through the air.
    for (int i = 0; i < 28; ++i) {
        player.transform().setPosition(p.transform().position());
        step();
        ASSERT_EQ(main->pieceCount(), 0) << "frame " << i;
    }
    player.transform().setPosition({0, 0, -10});
    step(4); // the jump takes 0.5 s
    const Vec3 landed = p.transform().position();
    EXPECT_GE(landed.x, -4);
    EXPECT_LE(landed.x, 5);
    EXPECT_EQ(landed.x, std::round(landed.x));
    EXPECT_GE(landed.z, 1 + 7);
    EXPECT_LE(landed.z, 1 + 14);
    EXPECT_TRUE(p.getComponent<Collider>()->enabled());
    player.transform().setPosition(landed);
    step(2);
    EXPECT_EQ(main->pieceCount(), 1);
    EXPECT_TRUE(p.compareTag("Untagged"));
}

TEST_F(PlatformStackTest, ThrowingFromPositionTwoOfFiveLeavesTheFirstPiece) {
    const auto pieces = chain(5);
    pm(pieces[1]).ThrowPlatforms();
    EXPECT_EQ(list(), (std::vector<Transform*>{&player.transform(), &pieces[0]->transform()}));
    for (int k = 1; k < 5; ++k) {
        EXPECT_TRUE(pieces[k]->compareTag("Platform"));
        EXPECT_FALSE(pm(pieces[k]).enabled());
    }
    EXPECT_TRUE(pm(pieces[0]).enabled());
    EXPECT_EQ(haptics(7), 4);
    EXPECT_EQ(events("pieces_thrown").back().fields, (Json{{"from", 2}, {"count", 4}, {"chain", 1}}));
    // The head is no carried piece: throwing it does nothing.
    head->ThrowPlatforms();
    head->ThrowThis();
    EXPECT_EQ(main->pieceCount(), 1);
    EXPECT_TRUE(player.compareTag("Player"));
}

TEST_F(PlatformStackTest, TheMoneyDoorOnTheLastPieceTakesItAndThrowsNothing) {
    const auto pieces = chain(3);
    pm(pieces[2]).ThrowPlatformsForMoneyDoor();
    EXPECT_TRUE(pieces[2]->isDestroyed());
    EXPECT_EQ(main->pieceCount(), 2);
    EXPECT_EQ(haptics(7), 0);
    EXPECT_EQ(events("door_passed").back().fields, (Json{{"at", 3}, {"thrown", 0}, {"chain", 2}}));
    // In the middle it takes that piece and throws the ones behind it.
    pm(pieces[0]).ThrowPlatformsForMoneyDoor();
    EXPECT_TRUE(pieces[0]->isDestroyed());
    EXPECT_TRUE(pieces[1]->compareTag("Platform"));
    EXPECT_EQ(main->pieceCount(), 0);
    EXPECT_EQ(haptics(7), 1);
}

TEST_F(PlatformStackTest, DeleteThisLeavesThePieceBehindHangingOnNothingDeletePlatformReHangsIt) {
    struct Case {
        const char* name;
        bool rehang;
    };
    for (const Case c : {Case{"DeleteThis", false}, Case{"DeletePlatform", true}}) {
        SCOPED_TRACE(c.name);
        World w;
        w.trace().record(true);
        SceneObject& runnerObject = w.createObject("Runner");
        SceneObject& p = w.createObject("Player", &runnerObject.transform());
        p.setTag("Player");
        auto* m = p.addComponent<MainPlatformManager>();
        trigger(p);
        p.addComponent<PlatformManager>();
        std::vector<SceneObject*> pieces;
        for (int i = 0; i < 3; ++i) {
            SceneObject& o = w.createObject("Piece" + std::to_string(i));
            o.setTag("Platform");
            o.transform().setPosition({0, 0, 20.0f + i});
            trigger(o);
            o.addComponent<PlatformManager>()->setEnabled(false);
            o.addComponent<ParentConstraint>();
            (pieces.empty() ? p : *pieces.back())
                .getComponent<PlatformManager>()
                ->onTriggerEnter(*o.getComponent<Collider>());
            pieces.push_back(&o);
        }
        for (int i = 0; i < 60; ++i)
            w.frame(1.0 / 60); // the scale waves are over
        if (c.rehang)
            pm(pieces[1]).DeletePlatform();
        else
            pm(pieces[1]).DeleteThis();
        EXPECT_TRUE(pieces[1]->isDestroyed());
        ASSERT_EQ(m->platformList.size(), 3u);
        EXPECT_EQ(m->platformList[2].get(), &pieces[2]->transform());
        runnerObject.transform().setPosition({0, 0, 5});
        for (int i = 0; i < 5; ++i)
            w.frame(1.0 / 60);
        int warnings = 0;
        for (const TraceEvent& e : w.trace().recorded())
            warnings += e.event == "haptic" && e.fields["kind"] == 2;
        if (c.rehang) {
            EXPECT_EQ(pc(pieces[2]).sources[0].transform.get(), &pieces[0]->transform());
            EXPECT_FLOAT_EQ(pm(pieces[2]).movementTime, 0.10f);
            EXPECT_NEAR(pieces[2]->transform().position().z, 7, 1e-4); // on the piece in front
            EXPECT_EQ(warnings, 0);
        } else {
            EXPECT_FALSE(pc(pieces[2]).sources[0].transform); // the source is gone
            EXPECT_FLOAT_EQ(pm(pieces[2]).movementTime, 0.15f);
            EXPECT_NEAR(pieces[2]->transform().position().z, 3, 1e-4); // held by nothing: stays
            EXPECT_EQ(warnings, 1);
        }
    }
}

TEST_F(PlatformStackTest, TheScaleWaveRunsFromTheEndToTheHeadAndSkipsADestroyedPiece) {
    const auto pieces = chain(2);
    run(1);
    world.trace().clearRecorded();
    SceneObject& c = pick(*pieces[1]);
    step(3); // the wave's first step: the new last piece swells
    EXPECT_GT(c.transform().localScale().x, 1.05f);
    pm(pieces[0]).DeleteThis(); // destroyed while the wave travels
    float runnerScale = 1;
    for (int i = 0; i < 20; ++i) {
        step();
        runnerScale = std::max(runnerScale, runner.transform().localScale().x);
    }
    EXPECT_GT(runnerScale, 1.05f); // the head's parent swells, not the head
    run(1);
    expectNear(runner.transform().localScale(), {1, 1, 1});
    expectNear(c.transform().localScale(), {1, 1, 1});
    expectNear(player.transform().localScale(), {1, 1, 1});
}

} // namespace
} // namespace sf::test
