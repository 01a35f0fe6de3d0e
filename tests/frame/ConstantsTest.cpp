// The shared names are a contract with the scenes and the store: each value is its name.
#include "frame/Key.h"
#include "frame/Tags.h"
#include "frame/TutorialTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sf::test {
namespace {

// Turns one constant into a pair of its spelling and its runtime value: NAMED(Key, Level) becomes
// {"Level", Key::Level}. Only the member is put into quotes, so the class plays no part in the
// expected name.
#define NAMED(cls, member)                                                                                   \
    std::pair<std::string, std::string> {                                                                    \
#member, cls::member                                                                                 \
    }

// The list is kept by hand, so a constant that has no line here goes unchecked.
TEST(ConstantsTest, EveryConstantIsItsOwnName) {
    const std::vector<std::pair<std::string, std::string>> all = {
        NAMED(Key, Level),
        NAMED(Key, Money),
        NAMED(Key, Button1_Level),
        NAMED(Key, Button2_Level),
        NAMED(Key, Button3_Level),
        NAMED(Key, Button4_Level),
        NAMED(Key, Button1_Money),
        NAMED(Key, Button2_Money),
        NAMED(Key, Button3_Money),
        NAMED(Key, Button4_Money),
        NAMED(Tags, Money),
        NAMED(Tags, UpgradeSpeed),
        NAMED(Tags, NewArea),
        NAMED(Tags, RafBallArea),
        NAMED(TutorialTypes, TapAndHold),
        NAMED(TutorialTypes, TapTap),
        NAMED(TutorialTypes, Swerve),
        NAMED(TutorialTypes, DragAndMove),
        NAMED(TutorialTypes, SlideLeft),
        NAMED(TutorialTypes, SlideRight),
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows every
    // constant that differs from its name.
    for (auto& [name, value] : all)
        EXPECT_EQ(value, name);
}

#undef NAMED

} // namespace
} // namespace sf::test
