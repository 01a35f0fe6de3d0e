// Pointer events between frames: what each frame sees of them.
#include "app/PointerFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

TEST(PointerFramesTest, EachFrameSeesWhatHappenedSinceTheLast) {
    // Per frame: the events that came before it ("p" press, "m" move, "r" release, each at
    // x = its position in the string), then what the frame must see.
    const struct {
        std::vector<std::string> frames;
        std::vector<std::pair<bool, float>> seen; // held, x
    } cases[] = {
        {{"p", "", "r", ""}, {{true, 0}, {true, 0}, {false, 0}, {false, 0}}},
        {{"pr", ""}, {{true, 0}, {false, 1}}},                  // a tap within one frame is still a tap
        {{"pmr", "", ""}, {{true, 1}, {false, 2}, {false, 2}}}, // released where it lifted
        {{"prp", ""}, {{true, 2}, {true, 2}}},                  // pressed again: held from the new place
        {{"p", "mr"}, {{true, 0}, {false, 1}}},                 // a seen press releases at once
        {{"r", "m"}, {{false, 0}, {false, 0}}},                 // a release without a press is nothing
        {{"p", "m", "r"}, {{true, 0}, {true, 0}, {false, 0}}},
    };
    for (const auto& c : cases) {
        PointerFrames pointer;
        std::string seen;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const std::string& events = c.frames[f];
            for (std::size_t i = 0; i < events.size(); ++i) {
                const Vec2 at(float(i), 0);
                if (events[i] == 'p') pointer.press(at);
                if (events[i] == 'm') pointer.move(at);
                if (events[i] == 'r') pointer.release(at);
            }
            const PointerSample s = pointer.next();
            EXPECT_EQ(s.held, c.seen[f].first)
                << "frame " << f << " of " << ::testing::PrintToString(c.frames);
            EXPECT_EQ(s.pixels.x, c.seen[f].second)
                << "frame " << f << " of " << ::testing::PrintToString(c.frames);
        }
    }
}

} // namespace
} // namespace sf
