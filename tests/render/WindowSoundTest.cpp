// The window's sound: one short, audible clip made in code for every cue the game plays, each
// ending without a click; and an output that traces as a headless run does, with or without
// an audio device.
#include "app/play/WindowSound.h"
#include "app/play/SoundBank.h"
#include "frame/Sounds.h"
#include "platform/services/Trace.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace sf {
namespace {

TEST(SoundBankTest, EveryCueIsAShortAudibleClipThatEndsQuietly) {
    const SoundBank bank;
    std::set<std::vector<std::int16_t>> distinct;
    for (const char* name : {Sounds::Throw, Sounds::Cut, Sounds::WrongCut, Sounds::Coin, Sounds::Purchase,
                             Sounds::Refusal, Sounds::Win, Sounds::Fail}) {
        SCOPED_TRACE(name);
        const std::vector<std::int16_t>* clip = bank.clip(name);
        ASSERT_TRUE(clip);
        const double seconds = double(clip->size()) / SoundBank::kRate;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.0); // an effect, not a tune over the next cut
        int peak = 0;
        for (std::int16_t s : *clip)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 32767 / 5) << "too quiet to hear";
        int tail = 0; // the last millisecond
        for (std::size_t i = clip->size() - SoundBank::kRate / 1000; i < clip->size(); ++i)
            tail = std::max(tail, std::abs(int((*clip)[i])));
        EXPECT_LT(tail, peak / 10) << "ends with a click";
        distinct.insert(*clip);
    }
    EXPECT_EQ(distinct.size(), 8u) << "two cues sound the same";
    EXPECT_EQ(bank.clip("teapot"), nullptr);
}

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
