// The autoplayer's hand: what it counts as a player's inputs (presses, the turns of a held drag,
// joystick pushes from rest), the figure the campaign's curve plots.
#include "support/SceneFixture.h"

#include "frame/ScenePlayer.h"
#include "platform/ui/FloatingJoystick.h"

#include <functional>

namespace sf::test {
namespace {

class AutoplayPointerTest : public SceneFixture {};

TEST_F(AutoplayPointerTest, CountsPressesTurnsOfADragAndPushesOfTheStick) {
    struct Case {
        const char* what;
        std::function<void(AutoplayPointer&)> act;
        int inputs;
    };
    // Drags from x = 500 through the points given.
    const auto sweep = [](AutoplayPointer& p, std::initializer_list<float> xs) {
        float at = 500;
        p.down({at, 400});
        for (float x : xs) {
            for (int i = 1; i <= 10; ++i) // in small steps, as a thumb moves frame by frame
                p.move({at + (x - at) * static_cast<float>(i) / 10, 400});
            at = x;
        }
        p.up({at, 400});
    };
    const Case cases[] = {
        {"two taps",
         [](AutoplayPointer& p) {
             p.tap({10, 10}), p.beforeFrame(), p.tap({20, 20});
         },
         2},
        {"a drag one way",
         [&](AutoplayPointer& p) {
             sweep(p, {600, 900});
         },
         1},
        {"a drag right, left and right",
         [&](AutoplayPointer& p) {
             sweep(p, {600, 520, 700});
         },
         3},
        {"wobbles under the swipe size",
         [&](AutoplayPointer& p) {
             sweep(p, {530, 500, 530, 500});
         },
         1},
        {"moves with no press",
         [](AutoplayPointer& p) {
             p.move({100, 0}), p.move({900, 0}), p.move({100, 0});
         },
         0},
        {"the stick pushed, turned, let go and pushed",
         [](AutoplayPointer& p) {
             p.joystick({1, 0});
             p.joystick({0, 1});
             p.joystick({0, 0});
             p.joystick({-1, 0});
         },
         2},
    };
    object("Stick").addComponent<FloatingJoystick>();
    for (const Case& c : cases) {
        AutoplayPointer pointer(world);
        c.act(pointer);
        EXPECT_EQ(pointer.inputs(), c.inputs) << c.what;
    }
}

} // namespace
} // namespace sf::test
