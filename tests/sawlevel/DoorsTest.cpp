// Doors choose their look by name in the level editor and keep it at run time; movers go
// back and forth or round a circle for the whole scene.
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include "sawlevel/DiamondsTransform.h"
#include "sawlevel/TransformDoorDiamonds.h"
#include "sawlevel/TransformDoorManager.h"
#include "sawlevel/TransformDoorObjects.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace sf::test {
namespace {

const std::vector<std::string> kColourOrder = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "White"};

// door() records the child models in the order of their names, and shown() and kept() report one
// flag per model in that order, so the expected vectors line up with the name lists.
class DoorsTest : public SceneFixture {
protected:
    // A door with one child model per name. `forScene`: built as a loaded scene's objects are,
    // so that the door's creation sees its models; otherwise live, as the level editor holds them.
    template <class Door>
    Door& door(typename Door::TransformType type, const std::vector<std::string>& names,
               bool forScene = false) {
        auto make = [&](std::string name, SceneObject* parent) -> SceneObject& {
            Transform* p = parent ? &parent->transform() : nullptr;
            return forScene ? world.createBuildObject(std::move(name), p)
                            : world.createObject(std::move(name), p);
        };
        SceneObject& root = make("Door", nullptr);
        // One test may build several doors in turn, so the list is emptied first; otherwise
        // shown() and kept() would also report the previous door's models.
        models.clear();
        for (const std::string& n : names)
            models.push_back(&make(n, &root));
        Door* d = root.addComponent<Door>();
        d->type = type;
        for (SceneObject* m : models)
            d->models.push_back(m);
        // Waking comes last: the type and the models must already be set, because the door picks
        // the models to keep during its creation.
        if (forScene) world.awaken(root);
        return *d;
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (const SceneObject* m : models)
            out.push_back(m->activeSelf());
        return out;
    }
    std::vector<bool> kept() const {
        std::vector<bool> out;
        for (const SceneObject* m : models)
            out.push_back(!m->isDestroyed());
        return out;
    }

    // Non-owning pointers to the current door's models; the world creates the objects, and the
    // next door() call replaces the list.
    std::vector<SceneObject*> models;
};

using Colour = TransformDoorDiamonds::TransformType;
using Look = TransformDoorObjects::TransformType;
using Wall = TransformDoorManager::TransformType;

struct ColourCase {
    const char* name;
    Colour type;
    std::vector<std::string> models;
    int diamondIndex;
    std::vector<bool> shown;
};

// A model matches when its name contains the colour's name, case included. Every match is shown,
// but the index ends on the last one: in LastMatchWins "GreenDiamond" at 0 and "DarkGreen" at 2
// both show, and diamondIndex becomes 2.
TEST_F(DoorsTest, TheColourDoorShowsItsDiamondAndTakesItsPosition) {
    const ColourCase cases[] = {
        {"GreenInColourOrder",
         Colour::Green,
         kColourOrder,
         3,
         {false, false, false, true, false, false, false}},
        {"RedFirst", Colour::Red, kColourOrder, 0, {true, false, false, false, false, false, false}},
        {"LastMatchWins",
         Colour::Green,
         {"GreenDiamond", "Red", "DarkGreen", "Blue"},
         2,
         {true, false, true, false}},
        {"CaseSensitive", Colour::Red, {"red", "Orange", "RedGem"}, 2, {false, false, true}},
        {"NoMatchKeepsTheStoredIndex", Colour::White, {"Red", "Blue"}, 5, {false, false}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = door<TransformDoorDiamonds>(c.type, c.models);
        // No case has a match at position 5, so a 5 left afterwards means the index was not
        // changed, as the White case expects.
        d.diamondIndex = 5;
        d.onEditorEdit();
        EXPECT_EQ(d.diamondIndex, c.diamondIndex);
        EXPECT_EQ(shown(), c.shown);
    }
}

struct LookCase {
    Look type;
    std::vector<bool> shown;
};

// The look's full name must occur in the model's name, which may go on after it: Pixel_Among_Red
// shows slots 2 and 3, while Rainbow does not catch "Rainbo2Color". Emoji has no model in the
// list, so everything is hidden.
TEST_F(DoorsTest, TheObjectDoorMatchesByTheWholeName) {
    const std::vector<std::string> names = {"Rainbow", "Rainbo2Color", "Pixel_Among_Red",
                                            "Pixel_Among_RedBig", "Coin"};
    const LookCase cases[] = {
        {Look::Rainbow, {true, false, false, false, false}},
        {Look::Rainbo2Color, {false, true, false, false, false}},
        {Look::Pixel_Among_Red, {false, false, true, true, false}},
        {Look::Coin, {false, false, false, false, true}},
        {Look::Emoji, {false, false, false, false, false}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto& d = door<TransformDoorObjects>(c.type, names);
        d.onEditorEdit();
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(DoorsTest, TheWallDoorShowsItsWallInTheEditor) {
    auto& d = door<TransformDoorManager>(Wall::Wall03, {"Wall01", "Wall03", "Wall02", "Wall03_Broken"});
    d.onEditorEdit();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, true}));
}

// The flags are read right after the door wakes, with no step between, so the unmatched models
// must already count as destroyed by then. Several matches may survive together.
TEST_F(DoorsTest, AtRunTimeTheColourAndObjectDoorsKeepOnlyTheirModels) {
    door<TransformDoorDiamonds>(Colour::Green, kColourOrder, true);
    EXPECT_EQ(kept(), (std::vector<bool>{false, false, false, true, false, false, false}));

    door<TransformDoorDiamonds>(Colour::Green, {"GreenGem", "Red", "DarkGreenGlow"}, true);
    EXPECT_EQ(kept(), (std::vector<bool>{true, false, true}));

    door<TransformDoorObjects>(Look::Rainbow, {"Rainbow_Big", "Rainbo2Color", "Emoji"}, true);
    EXPECT_EQ(kept(), (std::vector<bool>{true, false, false}));
}

TEST_F(DoorsTest, AtRunTimeTheWallDoorLeavesWhatTheEditorLeft) {
    // A look the editor left at odds with the type: the run does not correct it.
    door<TransformDoorManager>(Wall::Wall01, {"Wall01", "Wall02", "Wall03"}, true);
    // Slot 0 is the one that Wall01 names, and it is the one hidden here; slots 1 and 2 do not
    // match yet stay shown. Three frames later the flags must be unchanged.
    models[0]->setActive(false);
    step(3);
    EXPECT_EQ(kept(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));
}

// --- movers ---------------------------------------------------------------------------------

class MoverTest : public SceneFixture {
protected:
    // The position and the settings are in place before the first step, so the component's start
    // sees them. The returned mover has therefore already lived one frame.
    DiamondsTransform& mover(DiamondsTransform::TransformType type, const Vec3& at, float range = 20,
                             float speed = 5) {
        SceneObject& o = object("Diamond");
        o.transform().setPosition(at);
        auto* m = o.addComponent<DiamondsTransform>();
        m->type = type;
        m->MovementRange = range;
        m->MotionSpeed = speed;
        step(1); // scene start
        return *m;
    }
    Vec3 where(const DiamondsTransform& m) const { return m.transform().position(); }
};

struct PassCase {
    DiamondsTransform::TransformType type;
    Vec3 axis;
};

// With range 20 and speed 5 a pass lasts 5 seconds. The checks fall at 2.5 s (10 units), 4.9 s
// (19.6), 5.1 s (0.4 into the second pass) and 20.1 s (0.4 again).
TEST_F(MoverTest, BackAndForthMoversCoverTheirRangeInMotionSpeedSecondsAndJumpBack) {
    const Vec3 start(2, -3, 4);
    const PassCase cases[] = {{DiamondsTransform::TransformType::Vertical, {0, 1, 0}},
                              {DiamondsTransform::TransformType::Horizontal, {1, 0, 0}}};
    for (const PassCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        DiamondsTransform& m = mover(c.type, start);
        // Linear: 4 units a second; the tween's clock may lead scene start by one frame.
        const float frame = 20.0f / 5 / 60;
        // mover() has already run one frame, which is taken off here so that the clock stands at
        // 2.5 s.
        run(2.5 - 1.0 / 60);
        expectNear(where(m), start + c.axis * 10.0f, frame + 1e-3f);
        run(2.4);
        expectNear(where(m), start + c.axis * 19.6f, frame + 1e-3f);
        // Past the end it starts over from the start point, and keeps doing so.
        run(0.2);
        expectNear(where(m), start + c.axis * 0.4f, frame + 1e-3f);
        run(5.0 * 3);
        expectNear(where(m), start + c.axis * 0.4f, frame + 1e-3f);
        world.destroy(m.object());
    }
}

// The range serves as the radius. At speed 5 the angle grows by half a radian a second, so a full
// turn of 2 pi takes 4 pi seconds.
TEST_F(MoverTest, AShakeMoverGoesRoundACircleEveryFourPiSeconds) {
    const Vec3 start(1, 2, 3);
    DiamondsTransform& m = mover(DiamondsTransform::TransformType::Shake, start, 2, 5);
    const double period = 4 * std::numbers::pi; // w = t x 5 / 10
    EXPECT_NEAR(period, 12.57, 0.01);
    const int steps = 240;
    // The step length is cut from the period, about 0.052 s, so that steps 120 and 240 land on the
    // half and the full turn.
    const double frame = period / steps;
    const Vec3 first = where(m);
    for (int i = 1; i <= steps; ++i) {
        step(1, frame);
        const Vec3 p = where(m);
        ASSERT_NEAR(glm::distance(p, start), 2.0f, 1e-3f) << "frame " << i;
        ASSERT_FLOAT_EQ(p.z, start.z);
        if (i == steps / 2) expectNear(p - start, -(first - start), 2e-3f); // half way: the opposite side
    }
    expectNear(where(m), first, 2e-3f); // one period later: the same place
    // The angle is the time since start scaled, w = t x MotionSpeed / 10.
    const double w = world.time() * 5 / 10;
    expectNear(where(m), start + Vec3(2 * std::cos(w), 2 * std::sin(w), 0), 2e-3f);
}

// Range and speed keep the helper's non-zero defaults, so only the type holds the mover still; the
// zero tolerance at the end allows no drift.
TEST_F(MoverTest, AConstantMoverNeverMoves) {
    const Vec3 start(1, 2, 3);
    DiamondsTransform& m = mover(DiamondsTransform::TransformType::Constant, start);
    run(12);
    expectNear(where(m), start, 0);
}

} // namespace
} // namespace sf::test
