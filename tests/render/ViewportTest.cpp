// Where the game's screen lands in a window of another shape, and where a window point
// lands on the game's screen: centred, scaled to fit, the y axis turned to run upwards.
#include "render/FrameRenderer.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(ViewportTest, TheScreenFitsTheWindowCentredAndPointsMapBack) {
    struct Case {
        int drawW, drawH;
        Viewport expected;
    };
    for (const Case& c : {Case{540, 960, {0, 0, 540, 960}}, Case{1000, 960, {230, 0, 540, 960}},
                          Case{540, 1200, {0, 120, 540, 960}}, Case{1080, 1920, {0, 0, 1080, 1920}}}) {
        const Viewport v = Viewport::fit(1080, 1920, c.drawW, c.drawH);
        EXPECT_EQ(v.x, c.expected.x) << c.drawW << "x" << c.drawH;
        EXPECT_EQ(v.y, c.expected.y) << c.drawW << "x" << c.drawH;
        EXPECT_EQ(v.width, c.expected.width) << c.drawW << "x" << c.drawH;
        EXPECT_EQ(v.height, c.expected.height) << c.drawW << "x" << c.drawH;
        // The window's top-left corner of the picture is the screen's top-left; its middle the middle.
        const Vec2 topLeft = v.toScreen({float(v.x), float(c.drawH - v.y - v.height)}, c.drawH, 1080, 1920);
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, 1920, 1e-3);
        const Vec2 middle = v.toScreen({c.drawW / 2.0f, c.drawH / 2.0f}, c.drawH, 1080, 1920);
        EXPECT_NEAR(middle.x, 540, 2.1);
        EXPECT_NEAR(middle.y, 960, 2.1);
    }
}

} // namespace
} // namespace sf
