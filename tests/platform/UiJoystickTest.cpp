// The floating joystick: a value set by code holds and is clamped; otherwise the stick
// follows the held pointer from its press point, with its range, clamp and dead zone, and
// every frame handler reads the value of the current frame.
#include "support/SceneFixture.h"

#include "platform/ui/Ui.h"

namespace sf::test {
namespace {

// Feeds one pointer state per frame into a headless world and compares the stick's value with the
// pointer's offset from its press point, divided by the handle range. The default range is 100, so
// 50 pixels give 0.5. A second component reads the stick in its own frame handler, which shows
// whether other code sees the current value or last frame's.
constexpr float kEps = 1e-5f;

// Reads the stick in its frame handler; made before the stick, so it runs first.
class StickReader : public Component {
public:
    // The value -9 lies outside the unit circle, so a reader that never ran or has no stick cannot
    // pass for one that read a real direction.
    void onFrame() override { seen = stick ? stick->direction() : Vec2(-9); }
    FloatingJoystick* stick = nullptr;
    Vec2 seen{-9};
};

class UiJoystickTest : public SceneFixture {
protected:
    UiJoystickTest() {
        // Has to come before the stick is created. With the stick first, its own handler would
        // already have run and the reader could not reveal a value that lags a frame.
        reader = object("Reader").addComponent<StickReader>();
        SceneObject& canvas = object("Canvas");
        canvas.addComponent<Canvas>();
        stick = object("Joystick", &canvas).addComponent<FloatingJoystick>();
        reader->stick = stick;
    }
    // The input is fed before the step, so the frame just run has already used it when the caller
    // looks at the stick.
    void pointer(bool held, Vec2 p) {
        world.input().feed(held, p);
        step();
    }
    void expectValue(Vec2 v, const char* what) {
        EXPECT_NEAR(stick->horizontal(), v.x, kEps) << what;
        EXPECT_NEAR(stick->vertical(), v.y, kEps) << what;
    }
    StickReader* reader = nullptr;
    FloatingJoystick* stick = nullptr;
};

TEST_F(UiJoystickTest, FollowsTheHeldPointerFromWhereItWentDown) {
    const Vec2 origin{500, 500};
    pointer(true, origin);
    expectValue({0, 0}, "at the press point");
    struct Case {
        Vec2 at, value;
        const char* what;
    };
    const float d = 0.70710678f;
    // The pointer stays down through all cases, so each offset counts from (500, 500) and not from
    // the case before: (500, 425) is 75 below it, giving -0.75.
    const Case cases[] = {
        {{550, 500}, {0.5f, 0}, "half the handle range to the right"},
        {{500, 425}, {0, -0.75f}, "down"},
        {{500, 900}, {0, 1}, "beyond the range: clamped"},
        {{600, 600}, {d, d}, "clamped to the circle, not the square"},
        {{300, 500}, {-1, 0}, "left"},
    };
    for (const Case& c : cases) {
        pointer(true, c.at);
        expectValue(c.value, c.what);
        EXPECT_NEAR(reader->seen.x, c.value.x, kEps) << c.what << ": a frame handler sees this frame's value";
        EXPECT_NEAR(reader->seen.y, c.value.y, kEps) << c.what;
    }
    pointer(false, {300, 500});
    expectValue({0, 0}, "released");
    EXPECT_EQ(reader->seen, Vec2(0));

    pointer(true, {100, 100}); // a new press is a new origin
    pointer(true, {120, 100});
    expectValue({0.2f, 0}, "from the second press point");
}

TEST_F(UiJoystickTest, DeadZoneAndRange) {
    stick->handleRange = 200;
    stick->deadZone = 0.2f;
    // The dead zone is a share of the range: 0.2 of 200 is 40 pixels. 30 pixels read as zero,
    // while 60 give 0.3 and not the 0.125 that rescaling would give.
    pointer(true, {0, 0});
    pointer(true, {30, 0});
    expectValue({0, 0}, "inside the dead zone");
    pointer(true, {60, 0});
    expectValue({0.3f, 0}, "outside it the value is not rescaled");
}

TEST_F(UiJoystickTest, ScriptedValueIsClampedAndHoldsAgainstThePointer) {
    // The vector has length 5, so clamping divides by 5 and keeps its direction.
    stick->setValue({3, 4});
    expectValue({0.6f, 0.8f}, "clamped to the unit circle");
    stick->setValue({0.2f, -0.1f});
    expectValue({0.2f, -0.1f}, "inside the circle it stays as set");

    pointer(true, {500, 500});
    pointer(true, {900, 500});
    pointer(false, {900, 500});
    step(10);
    expectValue({0.2f, -0.1f}, "the pointer no longer moves a scripted stick");
    EXPECT_NEAR(reader->seen.x, 0.2f, kEps);

    stick->setValue({0, 0});
    step();
    expectValue({0, 0}, "until it is set again");
}

TEST_F(UiJoystickTest, DisablingLetsGoOfTheDrag) {
    pointer(true, {0, 0});
    pointer(true, {100, 0});
    expectValue({1, 0}, "dragged");
    // No frame runs before the next check, so disabling has to clear the value at once.
    stick->setEnabled(false);
    expectValue({0, 0}, "disabled");
    // The pointer is held throughout, so enabling the stick again in mid-drag meets no new press
    // and therefore has no origin to measure from.
    pointer(true, {150, 0});
    stick->setEnabled(true);
    pointer(true, {200, 0});
    expectValue({0, 0}, "a drag resumes only with a new press");
}

TEST_F(UiJoystickTest, NonPositiveHandleRangeIsReportedAndGivesFullDeflection) {
    SceneObject& o = object("Broken");
    auto* broken = o.addComponent<FloatingJoystick>();
    broken->handleRange = 0;
    // With a range of 0 the offset cannot be divided by it. Any clear movement counts as full
    // deflection, here 5 pixels up giving 1.
    pointer(true, {0, 0});
    pointer(true, {0, 5});
    EXPECT_NEAR(broken->vertical(), 1, kEps);
    bool warned = false;
    // Searches the dumped event for the field's name only, so the wording of the message may
    // change.
    for (auto& e : events("log"))
        warned = warned || e.fields.dump().find("handleRange") != std::string::npos;
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace sf::test
