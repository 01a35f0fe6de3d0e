// Sound cues in a headless run: each traced as a "sound" event, once per name in a frame.
#include "support/SceneFixture.h"

namespace sf::test {
namespace {

class SoundTest : public SceneFixture {
protected:
    std::vector<std::string> heard() const {
        std::vector<std::string> names;
        for (const TraceEvent& e : events("sound"))
            names.push_back(std::to_string(e.frame) + ":" + e.fields["name"].get<std::string>());
        return names;
    }
};

TEST_F(SoundTest, EachNameIsTracedOnceAFrame) {
    step(); // frame 1
    for (const char* name : {"cut", "cut", "coin", "cut", "coin"})
        world.sound().play(name);
    step(); // frame 2
    world.sound().play("cut");
    world.sound().play("win");
    const std::vector<std::string> expected = {"1:cut", "1:coin", "2:cut", "2:win"};
    EXPECT_EQ(heard(), expected);
}

TEST_F(SoundTest, AnOutputOnTopPlaysExactlyWhatTheTraceShows) {
    TraceSound sound(world.trace());
    step();
    EXPECT_TRUE(sound.take("throw"));
    EXPECT_FALSE(sound.take("throw"));
    EXPECT_TRUE(sound.take("fail"));
    step();
    EXPECT_TRUE(sound.take("throw"));
    EXPECT_EQ(events("sound").size(), 3u);
}

} // namespace
} // namespace sf::test
