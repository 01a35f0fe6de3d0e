// The window's sound: an output that traces as a headless run does, with or without an audio
// device.
#include "app/play/WindowSound.h"
#include "frame/Sounds.h"
#include "platform/services/Trace.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

// Whatever the machine has, the cues are traced the same, once per name a frame; where no
// device opens (a driver that is not there) the window is silent, not broken.
TEST(WindowSoundTest, TracesEveryCueOnceAFrameWithOrWithoutADevice) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        SDL_setenv("SDL_AUDIODRIVER", driver, 1);
        Trace trace;
        trace.record(true);
        {
            WindowSound sound(trace);
            EXPECT_EQ(sound.audible(), std::string(driver) == "dummy");
            trace.setClock(0.1, 1);
            sound.play(Sounds::Cut);
            sound.play(Sounds::Cut);
            sound.setMuted(true); // muted is silent, not untraced
            sound.play(Sounds::Coin);
            trace.setClock(0.2, 2);
            sound.setMuted(false);
            sound.play(Sounds::Cut);
            sound.play("not-a-cue"); // no clip: traced, nothing played
        }
        std::vector<std::string> heard;
        for (const TraceEvent& e : trace.recorded())
            heard.push_back(std::to_string(e.frame) + ":" + e.fields["name"].get<std::string>());
        const std::vector<std::string> expected = {"1:cut", "1:coin", "2:cut", "2:not-a-cue"};
        EXPECT_EQ(heard, expected);
    }
}

} // namespace
} // namespace sf
