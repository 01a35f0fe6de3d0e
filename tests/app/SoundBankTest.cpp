// The game's sound cues: one short, audible clip made in code for every cue the game plays,
// each ending without a click.
#include "app/SoundBank.h"
#include "frame/Sounds.h"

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

} // namespace
} // namespace sf
